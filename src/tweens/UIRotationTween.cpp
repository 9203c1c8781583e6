#include "tweens/UIRotationTween.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/GameObject.h"

namespace tuvik {

void UIRotationTween::Turn(glm::vec3 degrees) {
    const glm::quat rotation(glm::radians(degrees));
    Transform& t = gameObject().transform();
    if (UseLocalRotation)
        t.localRotation = rotation;
    else
        t.SetRotation(rotation);
}

glm::vec3 UIRotationTween::Angles() const {
    const Transform& t = gameObject().transform();
    return glm::degrees(glm::eulerAngles(UseLocalRotation ? t.localRotation : t.rotation()));
}

void UIRotationTween::Start() { Turn(From); }

void UIRotationTween::OnDisable() {
    ValueTween::OnDisable();
    AutoLaunched = false;
    Played = false;
}

void UIRotationTween::PlayTween(bool force) {
    Note("PlayTween", force);
    Forward(force);
}

void UIRotationTween::Forward(bool force) {
    if (!ForwardAllowed(force)) return;
    RunForward(3, glm::vec4(From, 0), glm::vec4(To, 0), [this](const glm::vec4& v) { Turn(v); });
}

void UIRotationTween::ReverseTween() {
    Note("ReverseTween");
    Reverse();
}

void UIRotationTween::Reverse() {
    if (!ReverseAllowed(false)) return;
    RunReverse(3, glm::vec4(To, 0), glm::vec4(From, 0), [this](const glm::vec4& v) { Turn(v); }, OnStartReverse,
               OnCompletedReverse);
}

void UIRotationTween::ToggleTween() {
    Note("ToggleTween");
    if (Played)
        Reverse();
    else
        Forward(false);
}

void UIRotationTween::stop() {
    Note("stop");
    StopTweens();
}

void UIRotationTween::SetFrom() { From = Angles(); }

void UIRotationTween::SetTo() { To = Angles(); }

}  // namespace tuvik
