/*
 * Applies blended scales to an object's local scale and keeps isPlaying in step with the pass
 * hooks, Pause and Resume. Enabling rewinds the object to From.
 */
#include "tweens/UIScaleTween.h"

#include "platform/core/GameObject.h"
#include "platform/tween/TweenSystem.h"

namespace tuvik {

void UIScaleTween::Write(glm::vec3 scale) { gameObject().transform().localScale = scale; }

void UIScaleTween::OnEnable() {
    // The base call clears AutoLaunched, so with AutoStart set the next Update plays again from
    // From.
    Vector3Tween::OnEnable();
    Write(From);
}

void UIScaleTween::Start() { Write(From); }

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
    Write(From);
}

void UIScaleTween::SetAsReversed() {
    Note("SetAsReversed");
    // Only the flags change; the scale stays as it is.
    Played = true;
    isPlaying = true;
}

void UIScaleTween::SetFrom() { From = gameObject().transform().localScale; }

void UIScaleTween::SetTo() { To = gameObject().transform().localScale; }

}  // namespace tuvik
