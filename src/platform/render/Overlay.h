#pragma once
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Texture.h"

namespace tuvik {

// A textured rectangle drawn over the 3D scene, in screen pixels (y down from the top-left),
// tinted by `color` (a texture-less quad is a flat fill). Later quads cover earlier ones.
struct OverlayQuad {
    glm::vec2 position{0.0f};  // top-left corner
    glm::vec2 size{0.0f};
    glm::vec4 color{1.0f};
    std::shared_ptr<const Texture> texture = nullptr;
    glm::vec2 uvMin{0.0f};  // of the texture, (0, 0) its top-left
    glm::vec2 uvMax{1.0f};
};

}  // namespace tuvik
