#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sprites/JointDrive.h"

namespace tuvik {

struct Texture;
class MeshRenderer;

// Swaps the texture ("_BaseMap") of a material of its renderer by a joint's scale: on each axis in
// use, the scale truncated towards zero is an index into that axis's textures (an eye's shapes, say),
// applied when it changes and is within them. The material is the renderer's last one of the axis's
// material name (" (Instance)" aside), else its first.
class AnimatedTexture : public JointDrive {
public:
    std::string xMaterialName, yMaterialName, zMaterialName;
    std::vector<std::shared_ptr<const Texture>> xTextures, yTextures, zTextures;

protected:
    bool Setup() override;
    void Sample(int axis, float value) override;

private:
    MeshRenderer* renderer_ = nullptr;
    std::array<int, 3> current_{}, previous_{}, material_{};
};

}  // namespace tuvik
