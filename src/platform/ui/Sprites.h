#pragma once
#include <memory>
#include <string_view>

#include <glm/vec2.hpp>

namespace tuvik {

struct Texture;

// Where a sprite's pixels are: a rectangle of an atlas picture.
struct SpriteFrame {
    std::shared_ptr<const Texture> texture;
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};  // (0, 0) the picture's top-left
    glm::vec2 size{0.0f};                // pixels
};

// Sprites by name, "ATLAS/SPRITE": the atlas is the JSON asset ATLAS,
//     {"picture": "sprites/ui-picture", "sprites": {"close": [x, y, width, height], ...}}
// naming the PNG asset of its picture and each sprite's rectangle in it (pixels, from the top-left).
// An atlas is read once; a broken one is one error line naming it, a missing sprite one line the
// first time it is asked for, and neither is drawn. Any thread may ask (a scene's preparation warms
// the atlases on its worker); a frame stays valid until the one reset, which clears them.
namespace Sprites {
const SpriteFrame* Find(std::string_view name);
}

}  // namespace tuvik
