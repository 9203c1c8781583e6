#include "ui/UITransform.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"

namespace tuvik {

void UITransform::Start() {
    const Transform& t = gameObject().transform();
    restingPosition_ = glm::vec2(t.localPosition);
    restingScale_ = glm::vec2(t.localScale);
    restingAngle_ = glm::degrees(glm::roll(t.localRotation));
}

void UITransform::PlacePosition(bool applied) {
    gameObject().transform().localPosition = glm::vec3(restingPosition_ + (applied ? PositionDelta : glm::vec2(0)), 0);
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
