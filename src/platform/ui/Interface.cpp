/*
 * Flattens the live canvases into one back-to-front list of elements, and separately cuts an image
 * into textured quads. The list is built by sorting the canvases and then walking each one's
 * hierarchy, with nested canvases left to their own turn. The quad cutting is plain geometry on
 * its arguments: it treats both image types as a three by three grid and appends to the caller's
 * list without clearing it.
 */
#include "platform/ui/Interface.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"

namespace tuvik {
namespace {

// An inactive object cuts off its whole branch, while an active one without a live RectTransform
// is only left out itself and its children are still visited.
void Collect(GameObject& object, std::vector<RectTransform*>& out) {
    if (!object.activeSelf()) return;
    if (auto* rect = object.GetComponent<RectTransform>(); rect && rect->isActiveAndEnabled()) out.push_back(rect);
    for (GameObject* child : object.children())
        if (!child->GetComponent<Canvas>()) Collect(*child, out);  // a nested canvas is drawn as its own
}

}  // namespace

std::vector<RectTransform*> InterfaceInDrawOrder(Engine& engine) {
    std::vector<Canvas*> canvases;
    engine.ForEachObject([&](GameObject& object) {
        if (auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->isActiveAndEnabled()) canvases.push_back(canvas);
    });
    // The sort must be stable so that canvases of equal order stay as they were found: orders 1,
    // 0, 1 come out as the second, the first, the third.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<RectTransform*> elements;
    for (Canvas* canvas : canvases) {
        GameObject& root = canvas->gameObject();
        if (auto* rect = root.GetComponent<RectTransform>(); rect && rect->isActiveAndEnabled()) elements.push_back(rect);
        for (GameObject* child : root.children())
            if (!child->GetComponent<Canvas>()) Collect(*child, elements);
    }
    return elements;
}

void AddImageQuads(const SpriteFrame& frame, Image::Type type, glm::vec2 position, glm::vec2 size, glm::vec2 unit,
                   glm::vec4 color, std::vector<OverlayQuad>& out) {
    // Holds left, bottom, right and top in x, y, z and w. A zero border leaves only the middle
    // cell with any area, so a simple image needs no path of its own.
    const glm::vec4 border = type == Image::Type::Sliced ? frame.border : glm::vec4(0.0f);
    // The borders on the screen, y down: near is the left or the top, far the right or the bottom.
    glm::vec2 nearSide = glm::vec2(border.x, border.w) * unit, farSide = glm::vec2(border.z, border.y) * unit;
    glm::vec2 middle = size - nearSide - farSide;
    for (int axis = 0; axis < 2; ++axis)
        if (!(middle[axis] > 0)) {  // the corners shrink alike to meet
            // Each axis shrinks by itself. Sides of 30 and 10 in a width of 20 are halved to 15
            // and 5, leaving no middle.
            const float both = nearSide[axis] + farSide[axis];
            const float shrink = both > 0 ? std::max(size[axis], 0.0f) / both : 0.0f;
            nearSide[axis] *= shrink;
            farSide[axis] *= shrink;
            middle[axis] = 0;
        }
    const glm::vec2 perPixel = (frame.uvMax - frame.uvMin) / frame.size;
    const glm::vec2 cuts[4] = {position, position + nearSide, position + nearSide + middle,
                               position + nearSide + middle + farSide};
    // Cut by the full border even when the corners were shrunk, so a squeezed corner still shows
    // its whole picture, only smaller.
    const glm::vec2 uvs[4] = {frame.uvMin, frame.uvMin + glm::vec2(border.x, border.w) * perPixel,
                              frame.uvMax - glm::vec2(border.z, border.y) * perPixel, frame.uvMax};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const glm::vec2 low(cuts[column].x, cuts[row].y), high(cuts[column + 1].x, cuts[row + 1].y);
            // Drops the cells of missing borders and of a squeezed-out middle, and everything when
            // the size is zero or negative.
            if (!(high.x > low.x && high.y > low.y)) continue;
            out.push_back({.position = low,
                           .size = high - low,
                           .color = color,
                           .texture = frame.texture,
                           .uvMin = {uvs[column].x, uvs[row].y},
                           .uvMax = {uvs[column + 1].x, uvs[row + 1].y}});
        }
}

}  // namespace tuvik
