/*
 * Turns the blended Euler angles into a rotation at each write and reads them back for SetFrom and
 * SetTo, both in the space chosen by UseLocalRotation.
 */
#include "tweens/UIRotationTween.h"

#include "platform/core/GameObject.h"

namespace tuvik {

void UIRotationTween::Write(glm::vec3 degrees) {
    const glm::quat rotation = EulerRotation(degrees);
    Transform& t = gameObject().transform();
    if (UseLocalRotation)
        t.localRotation = rotation;
    else
        t.SetRotation(rotation);
}

glm::vec3 UIRotationTween::Angles() const {
    const Transform& t = gameObject().transform();
    return EulerAngles(UseLocalRotation ? t.localRotation : t.rotation());
}

void UIRotationTween::Start() { Write(From); }

void UIRotationTween::OnDisable() {
    Vector3Tween::OnDisable();
    // OnEnable does nothing here, so both flags are cleared on the way out; a Played left set
    // would make the next unforced play start nothing.
    AutoLaunched = false;
    Played = false;
}

void UIRotationTween::stop() {
    Note("stop");
    StopTweens();
}

void UIRotationTween::SetFrom() { From = Angles(); }

void UIRotationTween::SetTo() { To = Angles(); }

}  // namespace tuvik
