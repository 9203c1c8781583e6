/*
 * Writes the blended scale to the object's transform, and puts it at From on enabling and at the
 * first run.
 */
#include "tweens/UIScaleTween.h"

#include "platform/core/GameObject.h"

namespace tuvik {

void UIScaleTween::Write(glm::vec3 scale) { gameObject().transform().localScale = scale; }

void UIScaleTween::OnEnable() {
    PlayingTween::OnEnable();
    Write(From);
}

void UIScaleTween::Start() { Write(From); }

void UIScaleTween::SetAsReversed() {
    Note("SetAsReversed");
    // While this stays set, an unforced PlayTween starts nothing.
    Played = true;
    isPlaying = true;
}

void UIScaleTween::SetFrom() { From = gameObject().transform().localScale; }

void UIScaleTween::SetTo() { To = gameObject().transform().localScale; }

}  // namespace tuvik
