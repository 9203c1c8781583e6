#include "tweens/UIAlphaTween.h"

#include "platform/ui/Controls.h"

namespace tuvik {

void UIAlphaTween::Fade(float alpha) {
    if (auto* group = Find(canvasGroup)) group->alpha = alpha;
}

void UIAlphaTween::Start() { Fade(From); }

void UIAlphaTween::PlayTween() {
    Note("PlayTween");
    StartPass(1, glm::vec4(From, 0, 0, 0), glm::vec4(To, 0, 0, 0), Timing(),
              [this](const glm::vec4& v) { Fade(v.x); }, OnStart, OnCompleted);
}

void UIAlphaTween::ReverseTween() {
    Note("ReverseTween");
    StartPass(1, glm::vec4(To, 0, 0, 0), glm::vec4(From, 0, 0, 0), Timing(),
              [this](const glm::vec4& v) { Fade(v.x); }, OnReverseStart, OnReverseCompleted);
}

void UIAlphaTween::Stop() {
    Note("Stop");
    StopTweens();
    AutoLaunched = false;
}

void UIAlphaTween::SetFrom() {
    if (const auto* group = Find(canvasGroup)) From = group->alpha;
}

void UIAlphaTween::SetTo() {
    if (const auto* group = Find(canvasGroup)) To = group->alpha;
}

}  // namespace tuvik
