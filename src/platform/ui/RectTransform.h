#pragma once
#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace tuvik {

class Canvas;

// A rectangle of interface units, y up.
struct UiRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 max() const { return min + size; }
    glm::vec2 center() const { return min + size * 0.5f; }
    bool Contains(glm::vec2 point) const {
        return point.x >= min.x && point.y >= min.y && point.x < min.x + size.x && point.y < min.y + size.y;
    }
};

// The layout of an interface element in its parent's rectangle, in interface units with y up. The
// anchors are fractions of the parent's rectangle; the anchored position is the pivot's offset from
// the anchor reference point lerp(anchorMin, anchorMax, pivot); the size is the anchors' span of the
// parent plus sizeDelta. Everything is computed on demand from the parent chain, so it is right at
// once after a write, in headless runs too. Only the 2D part of the object's scale counts (a z of
// 0 is harmless): an element and its children are scaled about its pivot.
class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.0f};
    glm::vec2 sizeDelta{100.0f};

    // In its own space: the pivot at the origin, unscaled.
    UiRect rect() const;
    // The parent's rectangle in canvas units: the parent element's, else the canvas's.
    UiRect parentRect() const;
    // In the units of its canvas (origin its bottom-left), scaled by this and every parent element.
    UiRect canvasRect() const;
    // The pivot in canvas units, and the anchored position that puts it on a canvas point (an axis
    // along which the parents scale to nothing is left alone; a canvas's own element never moves).
    glm::vec2 canvasPivot() const;
    void SetCanvasPivot(glm::vec2 point);
    // On a screen of that size in pixels, y down from the top-left, through the canvas above it; an
    // empty rectangle at the origin when there is none.
    UiRect screenRect(glm::vec2 screen) const;
    // The nearest canvas on this object or above it, or null.
    Canvas* canvas() const;

private:
    // The pivot's place and the scale in canvas units, for this element's children.
    struct Frame {
        UiRect rect;       // scaled
        glm::vec2 pivot;   // in canvas units
        glm::vec2 scale;   // this and every parent element's
    };
    Frame Placed() const;
};

// The root of an interface: its units are mapped to pixels by the scale that fits its reference
// size to the screen, by width, by height or between them (`matchWidthOrHeight` 0 to 1, blended in
// log space so a screen twice as wide and half as high keeps the scale at 0.5). A canvas object's
// own rectangle is the whole screen, whatever its RectTransform says.
class Canvas : public Component {
public:
    glm::vec2 referenceResolution{720.0f, 1280.0f};
    float matchWidthOrHeight = 0.0f;
    int sortingOrder = 0;  // canvases with a higher order are drawn over, and hit before, the others

    float scaleFactor(glm::vec2 screen) const;  // pixels per unit
    glm::vec2 size(glm::vec2 screen) const;     // in units
};

}  // namespace tuvik
