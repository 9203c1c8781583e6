#include "ui/UITransform.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

void UITransform::Start() {
    const Transform& t = gameObject().transform();
    const RectTransform* rect = gameObject().GetComponent<RectTransform>();
    restingPosition_ = rect ? rect->anchoredPosition : glm::vec2(t.localPosition);
    restingScale_ = glm::vec2(t.localScale);
    restingAngle_ = glm::degrees(glm::roll(t.localRotation));
}

void UITransform::PlacePosition(bool applied) {
    const glm::vec2 position = restingPosition_ + (applied ? PositionDelta : glm::vec2(0));
    // The layout places an interface element by its anchored position alone.
    if (auto* rect = gameObject().GetComponent<RectTransform>())
        rect->anchoredPosition = position;
    else
        gameObject().transform().localPosition = glm::vec3(position, 0);
}

void UITransform::PlaceScale(bool applied) {
    gameObject().transform().localScale = glm::vec3(restingScale_ * (applied ? ScaleDelta : glm::vec2(1)), 0);
}

void UITransform::PlaceRotation(bool applied) {
    const float degrees = restingAngle_ + (applied ? RotateDeltaZ : 0);
    gameObject().transform().localRotation = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

void UITransform::DoPosition() { PlacePosition(_positionActivated = true); }
void UITransform::UndoPosition() { PlacePosition(_positionActivated = false); }
void UITransform::DoScale() { PlaceScale(_scaleActivated = true); }
void UITransform::UndoScale() { PlaceScale(_scaleActivated = false); }
void UITransform::DoRotation() { PlaceRotation(_rotationActivated = true); }
void UITransform::UndoRotation() { PlaceRotation(_rotationActivated = false); }

void UITransform::Enter() { PlaceActivated(true); }
void UITransform::Exit() { PlaceActivated(false); }

void UITransform::PlaceActivated(bool applied) {
    if (_positionActivated) PlacePosition(applied);
    if (_scaleActivated) PlaceScale(applied);
    if (_rotationActivated) PlaceRotation(applied);
}

}  // namespace tuvik
