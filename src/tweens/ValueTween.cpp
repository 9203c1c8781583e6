#include "tweens/ValueTween.h"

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
    StartPass(width, from, to, Timing(), std::move(write), OnStart, OnCompleted);
    Played = true;
}

void ValueTween::RunReverse(int width, glm::vec4 from, glm::vec4 to, Writer write, Notification<>& started,
                            Notification<>& completed) {
    StartPass(width, from, to, Timing(), std::move(write), started, completed);
    Played = false;
}

}  // namespace tuvik
