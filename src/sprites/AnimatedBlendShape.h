#pragma once
#include "sprites/JointDrive.h"

namespace tuvik {

class SkinnedMeshRenderer;

// Sets blend-shape weights of its deformable mesh by a joint's scale: on each axis in use, the scale
// × 100 is the weight of that axis's blend shape (a scale of 1 the full weight).
class AnimatedBlendShape : public JointDrive {
public:
    int xBlendShapeIndex = 0, yBlendShapeIndex = 0, zBlendShapeIndex = 0;

protected:
    bool Setup() override;
    void Sample(int axis, float value) override;

private:
    SkinnedMeshRenderer* renderer_ = nullptr;
};

}  // namespace tuvik
