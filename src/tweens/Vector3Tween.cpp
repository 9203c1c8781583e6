#include "tweens/Vector3Tween.h"

namespace tuvik {

void Vector3Tween::PlayTween(bool force) {
    Note("PlayTween", force);
    Forward(force);
}

void Vector3Tween::Forward(bool force) {
    if (!ForwardAllowed(force)) return;
    RunForward(3, glm::vec4(From, 0), glm::vec4(To, 0), [this](const glm::vec4& v) { Write(v); });
    PassStarted();
}

void Vector3Tween::ReverseTween() {
    Note("ReverseTween");
    Reverse();
}

void Vector3Tween::Reverse() {
    if (!ReverseAllowed(false)) return;
    RunReverse(3, glm::vec4(To, 0), glm::vec4(From, 0), [this](const glm::vec4& v) { Write(v); }, OnStartReverse,
               OnCompletedReverse);
    PassStarted();
}

void Vector3Tween::ToggleTween() {
    Note("ToggleTween");
    if (Played)
        Reverse();
    else
        Forward(false);
}

}  // namespace tuvik
