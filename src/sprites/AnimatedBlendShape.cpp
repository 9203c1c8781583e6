#include "sprites/AnimatedBlendShape.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"

namespace tuvik {

bool AnimatedBlendShape::Setup() {
    renderer_ = gameObject().GetComponent<SkinnedMeshRenderer>();
    if (!renderer_) {
        Log::Error("Error in AnimatedBlendShape: Could not find a SkinnedMeshRenderer on this object.");
        return false;
    }
    if (!jointGameObj) {
        Log::Error("Error in AnimatedBlendShape: Missing Joint ");
        return false;
    }
    return true;
}

void AnimatedBlendShape::Sample(int axis, float value) {
    const int indexes[3] = {xBlendShapeIndex, yBlendShapeIndex, zBlendShapeIndex};
    const int index = indexes[axis];
    // A weight that is not a number would spread into every vertex the shape moves.
    if (!renderer_ || index < 0 || index >= renderer_->blendShapeCount() || !std::isfinite(value)) return;
    renderer_->SetBlendShapeWeight(index, value * 100.0f);
}

}  // namespace tuvik
