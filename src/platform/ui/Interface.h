#pragma once
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Overlay.h"
#include "platform/ui/Image.h"

namespace tuvik {

class Engine;
class RectTransform;
struct SpriteFrame;

// The live elements of every live canvas in the order they are drawn: canvases by their sorting
// order (then as their scenes hold them), each canvas's elements in hierarchy order, a parent
// before its children and earlier siblings before later ones. The pointer finds the topmost, the
// last of them, first.
std::vector<RectTransform*> InterfaceInDrawOrder(Engine& engine);

// Adds to `out` the quads that draw `frame` as an image of that type over the rectangle at
// `position` with `size` (screen pixels, y down), `unit` being the screen pixels of one of the
// element's own interface units along x and y (the canvas's scale by the element's): a simple image
// is one quad; a sliced one is up to nine (see Image), none of them of no area.
void AddImageQuads(const SpriteFrame& frame, Image::Type type, glm::vec2 position, glm::vec2 size, glm::vec2 unit,
                   glm::vec4 color, std::vector<OverlayQuad>& out);

}  // namespace tuvik
