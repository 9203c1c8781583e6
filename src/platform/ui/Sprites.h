#pragma once
#include <memory>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace tuvik {

struct Texture;

// Where a sprite's pixels are: a rectangle of an atlas picture.
struct SpriteFrame {
    std::shared_ptr<const Texture> texture;
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};  // (0, 0) the picture's top-left
    glm::vec2 size{0.0f};                // pixels
    // The widths of its sliced image's border, in pixels: left, bottom, right, top (as a sliced Image
    // draws it; all 0 for a sprite without one).
    glm::vec4 border{0.0f};
};

// Sprites by name, "ATLAS/SPRITE": the atlas is the JSON asset ATLAS,
//     {"picture": "sprites/ui-picture", "sprites": {"close": [x, y, width, height], ...}}
// naming the PNG asset of its picture and each sprite's rectangle in it (pixels, from the top-left).
// A sprite drawn sliced may follow its rectangle with its border, [x, y, width, height, left, bottom,
// right, top] (whole pixels, the sides counter-clockwise from the left; left + right at most its
// width, bottom + top at most its height).
// An atlas is read once; a broken one is one error line naming it, a missing sprite one line the
// first time it is asked for, and neither is drawn. Any thread may ask (a scene's preparation warms
// the atlases on its worker); a frame stays valid until its atlas is forgotten or the reset.
namespace Sprites {
const SpriteFrame* Find(std::string_view name);

// Reads an atlas ahead of its first use, as a scene's preparation does on its worker. Not decoded
// now, its picture is checked and then only its file's bytes are kept: the pixels are decoded
// again when it is first drawn. For an atlas that may wait long for its first use (the card game's),
// whose pixels would wait idle in memory all that while.
void Warm(std::string_view atlas, bool decodeNow);

// Lets an atlas go once the scenes that draw it are gone: its picture is freed (on the GPU too) as
// soon as nothing draws it, and it is read anew if it is asked for again. Its frames must not be
// used after.
void Forget(std::string_view atlas);
}  // namespace Sprites

}  // namespace tuvik
