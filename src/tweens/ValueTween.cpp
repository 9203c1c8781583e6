#include "tweens/ValueTween.h"

#include "platform/tween/TweenSystem.h"

namespace tuvik {

void ValueTween::OnEnable() {
    AutoStartTween::OnEnable();
    Played = false;
}

bool ValueTween::ForwardAllowed(bool force) {
    if (force) Played = false;
    return !Played;
}

bool ValueTween::ReverseAllowed(bool force) {
    if (force) Played = true;
    return Played;
}

void ValueTween::RunForward(int width, glm::vec4 from, glm::vec4 to, Writer write) {
    Run(width, from, to, std::move(write), OnStart, OnCompleted);
    Played = true;
}

void ValueTween::RunReverse(int width, glm::vec4 from, glm::vec4 to, Writer write, Notification<>& started,
                            Notification<>& completed) {
    Run(width, from, to, std::move(write), started, completed);
    Played = false;
}

void ValueTween::Run(int width, glm::vec4 from, glm::vec4 to, Writer write, Notification<>& started,
                     Notification<>& completed) {
    TweenSettings settings = PassSettings(width, from, to);
    // The library calls back only while this component lives, so the events it owns are there.
    settings.onStart = [&started] { started.Raise(); };
    settings.onUpdate = std::move(write);
    settings.onComplete = [this, &completed] {
        Completing();
        completed.Raise();
    };
    tweens().Start(gameObject(), *this, std::move(settings));
}

}  // namespace tuvik
