/*
 * Fades a canvas group by running the opacity as a one-lane pass: Run packs it into the x of a
 * vec4, and Fade writes each value back to the group.
 */
#include "tweens/UIAlphaTween.h"

#include "platform/ui/Controls.h"

namespace tuvik {

void UIAlphaTween::Fade(float alpha) {
    if (auto* group = Find(canvasGroup)) group->alpha = alpha;
}

void UIAlphaTween::Start() { Fade(From); }

void UIAlphaTween::PlayTween() {
    Note("PlayTween");
    Run(From, To, OnStart, OnCompleted);
}

void UIAlphaTween::ReverseTween() {
    Note("ReverseTween");
    // The ends are swapped and the reverse events passed, so OnStart and OnCompleted stay silent
    // on the way back.
    Run(To, From, OnReverseStart, OnReverseCompleted);
}

void UIAlphaTween::Run(float from, float to, Notification<>& started, Notification<>& completed) {
    StartPass(1, glm::vec4(from, 0, 0, 0), glm::vec4(to, 0, 0, 0), Timing(), [this](const glm::vec4& v) { Fade(v.x); },
              started, completed);
}

void UIAlphaTween::Stop() {
    Note("Stop");
    StopTweens();
    AutoLaunched = false;
}

void UIAlphaTween::SetFrom() {
    // Without a group From keeps its value.
    if (const auto* group = Find(canvasGroup)) From = group->alpha;
}

void UIAlphaTween::SetTo() {
    if (const auto* group = Find(canvasGroup)) To = group->alpha;
}

}  // namespace tuvik
