#include "tweens/UIScaleTween.h"

#include "platform/core/GameObject.h"
#include "platform/tween/TweenSystem.h"

namespace tuvik {

void UIScaleTween::Scale(glm::vec3 scale) const { gameObject().transform().localScale = scale; }

void UIScaleTween::OnEnable() {
    ValueTween::OnEnable();
    Scale(From);
}

void UIScaleTween::Start() { Scale(From); }

void UIScaleTween::PlayTween(bool reset) {
    Note("PlayTween", reset);
    Forward(reset);
}

void UIScaleTween::Forward(bool reset) {
    if (!ForwardAllowed(reset)) return;
    RunForward(3, glm::vec4(From, 0), glm::vec4(To, 0), [this](const glm::vec4& v) { Scale(v); });
    isPlaying = true;
}

void UIScaleTween::ReverseTween() {
    Note("ReverseTween");
    Reverse();
}

void UIScaleTween::Reverse() {
    if (!ReverseAllowed(false)) return;
    RunReverse(3, glm::vec4(To, 0), glm::vec4(From, 0), [this](const glm::vec4& v) { Scale(v); }, OnStartReverse,
               OnCompletedReverse);
    isPlaying = true;
}

void UIScaleTween::ToggleTween() {
    Note("ToggleTween");
    if (Played)
        Reverse();
    else
        Forward(false);
}

void UIScaleTween::Pause() {
    Note("Pause");
    isPlaying = false;
    tweens().Pause(gameObject());
}

void UIScaleTween::Resume() {
    Note("Resume");
    isPlaying = true;
    tweens().Resume(gameObject());
}

void UIScaleTween::Stop() {
    Note("Stop");
    StopTweens();
}

void UIScaleTween::ResetPositions() {
    Note("ResetPositions");
    AutoLaunched = false;
    Played = false;
    Scale(From);
}

void UIScaleTween::SetAsReversed() {
    Note("SetAsReversed");
    Played = true;
    isPlaying = true;
}

void UIScaleTween::SetFrom() { From = gameObject().transform().localScale; }

void UIScaleTween::SetTo() { To = gameObject().transform().localScale; }

}  // namespace tuvik
