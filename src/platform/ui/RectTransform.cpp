#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"

namespace tuvik {
namespace {

// The element's axes as the screen sees them: its scale, and its rotation projected on the screen's
// plane, so a card turned about y narrows to nothing at 90 degrees. A turn within the plane keeps the
// rectangle upright (rectangles stay axis-aligned).
glm::vec2 Scale2(const GameObject& object) {
    const Transform& t = object.transform();
    const glm::vec3 x = t.localRotation * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 y = t.localRotation * glm::vec3(0.0f, 1.0f, 0.0f);
    return glm::vec2(t.localScale) * glm::vec2(glm::length(glm::vec2(x)), glm::length(glm::vec2(y)));
}

const RectTransform* ParentElement(const GameObject& object) {
    for (const GameObject* up = object.parent(); up; up = up->parent()) {
        if (up->GetComponent<Canvas>()) return nullptr;
        if (const auto* rect = up->GetComponent<RectTransform>()) return rect;
    }
    return nullptr;
}

// The canvas's own rectangle in its units: the screen's, which the input system knows.
UiRect CanvasRect(const Canvas* canvas) {
    if (!canvas) return {};
    return {glm::vec2(0.0f), canvas->size(InputSystem::Of(canvas->engine()).screenSize())};
}

}  // namespace

UiRect RectTransform::rect() const {
    const RectTransform* parent = ParentElement(gameObject());
    const glm::vec2 parentSize = parent ? parent->rect().size : CanvasRect(canvas()).size;
    const glm::vec2 size = gameObject().GetComponent<Canvas>() ? parentSize : (anchorMax - anchorMin) * parentSize + sizeDelta;
    return {-pivot * size, size};
}

UiRect RectTransform::parentRect() const {
    if (const RectTransform* parent = ParentElement(gameObject())) return parent->canvasRect();
    return CanvasRect(canvas());
}

RectTransform::Frame RectTransform::Placed() const {
    if (const Canvas* own = gameObject().GetComponent<Canvas>()) {
        const UiRect whole = CanvasRect(own);
        return {whole, whole.min + pivot * whole.size, glm::vec2(1.0f)};
    }
    // The parent's space: its pivot at the origin in its own, unscaled units (the canvas: its
    // bottom-left, unscaled), placed in the canvas at `origin` with `scale`.
    UiRect parent = CanvasRect(canvas());
    glm::vec2 origin(0.0f), scale(1.0f);
    if (const RectTransform* p = ParentElement(gameObject())) {
        const Frame frame = p->Placed();
        parent = p->rect();
        origin = frame.pivot;
        scale = frame.scale;
    }
    const glm::vec2 size = (anchorMax - anchorMin) * parent.size + sizeDelta;
    const glm::vec2 anchorLow = parent.min + anchorMin * parent.size, anchorHigh = parent.min + anchorMax * parent.size;
    const glm::vec2 pivotInParent = glm::mix(anchorLow, anchorHigh, pivot) + anchoredPosition;
    const glm::vec2 pivotInCanvas = origin + pivotInParent * scale;
    const glm::vec2 ownScale = scale * Scale2(gameObject());
    const glm::vec2 scaled = size * ownScale;
    // A negative scale mirrors the element; its rectangle still runs from its lower corner.
    const glm::vec2 low = pivotInCanvas - pivot * scaled, high = low + scaled;
    return {{glm::min(low, high), glm::abs(scaled)}, pivotInCanvas, ownScale};
}

UiRect RectTransform::canvasRect() const { return Placed().rect; }

glm::vec2 RectTransform::canvasPivot() const { return Placed().pivot; }

void RectTransform::SetCanvasPivot(glm::vec2 point) {
    if (gameObject().GetComponent<Canvas>()) return;
    const RectTransform* parent = ParentElement(gameObject());
    const glm::vec2 scale = parent ? parent->Placed().scale : glm::vec2(1.0f);
    const glm::vec2 offset = point - canvasPivot();
    for (int axis = 0; axis < 2; ++axis)
        if (scale[axis] != 0) anchoredPosition[axis] += offset[axis] / scale[axis];
}

UiRect RectTransform::screenRect(glm::vec2 screen) const {
    const Canvas* c = canvas();
    if (!c) return {};
    const float scale = c->scaleFactor(screen);
    const UiRect units = canvasRect();
    return {{units.min.x * scale, screen.y - units.max().y * scale}, units.size * scale};
}

Canvas* RectTransform::canvas() const {
    for (const GameObject* at = &gameObject(); at; at = at->parent())
        if (auto* c = at->GetComponent<Canvas>()) return c;
    return nullptr;
}

float Canvas::scaleFactor(glm::vec2 screen) const {
    if (!(referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0)) return 1.0f;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float byWidth = std::log2(screen.x / referenceResolution.x), byHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

glm::vec2 Canvas::size(glm::vec2 screen) const { return screen / scaleFactor(screen); }

}  // namespace tuvik
