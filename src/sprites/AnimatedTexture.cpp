#include "sprites/AnimatedTexture.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"

namespace tuvik {
namespace {
std::string WithoutInstance(std::string name) {
    constexpr std::string_view kSuffix = " (Instance)";
    for (auto at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix)) name.erase(at, kSuffix.size());
    return name;
}
}  // namespace

bool AnimatedTexture::Setup() {
    renderer_ = gameObject().GetComponent<MeshRenderer>();
    if (!renderer_) {
        Log::Error("Error in AnimatedTextureOffset: Could not find a renderer on this object.");
        return false;
    }
    const bool use[3] = {UseXComponent, UseYComponent, UseZComponent};
    const std::string* names[3] = {&xMaterialName, &yMaterialName, &zMaterialName};
    for (std::size_t i = 0; i < renderer_->materials.size(); ++i) {
        const auto& material = renderer_->materials[i];
        const std::string name = material ? WithoutInstance(material->name) : "";
        for (int axis = 0; axis < 3; ++axis)
            if (use[axis] && name == *names[axis]) material_[static_cast<std::size_t>(axis)] = static_cast<int>(i);
    }
    return static_cast<bool>(jointGameObj);
}

void AnimatedTexture::Sample(int axis, float value) {
    const auto a = static_cast<std::size_t>(axis);
    const std::vector<std::shared_ptr<const Texture>>* textures[3] = {&xTextures, &yTextures, &zTextures};
    // Truncated only once it is known to fit an int: a scale that is not a number, or huge, is no index.
    if (!(std::fabs(value) < 2147483520.0f)) return;
    const int index = static_cast<int>(value);
    current_[a] = index;
    if (index == previous_[a] || index < 0 || index >= static_cast<int>(textures[a]->size())) return;
    const auto material = static_cast<std::size_t>(material_[a]);
    if (!renderer_ || material >= renderer_->materials.size() || !renderer_->materials[material]) return;
    renderer_->materials[material]->SetTexture("_BaseMap", (*textures[a])[static_cast<std::size_t>(index)]);
    previous_[a] = index;
}

}  // namespace tuvik
