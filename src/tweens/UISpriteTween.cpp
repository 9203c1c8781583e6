#include "tweens/UISpriteTween.h"

#include "platform/ui/Image.h"

namespace tuvik {

void UISpriteTween::Start() {
    ran = true;
    Show(0);
}

void UISpriteTween::OnDisable() {
    ReversibleTween::OnDisable();
    AutoLaunched = false;
    Played = false;
    if (ran) Show(0);
}

void UISpriteTween::PlayTween() {
    Note("PlayTween");
    Forward(false);
}

UISpriteTween::PassTiming UISpriteTween::Timing() const {
    PassTiming timing = ReversibleTween::Timing();
    timing.ease = Linear;
    return timing;
}

void UISpriteTween::Write(float step) {
    // The end value n, and anything that is no step (not a number included), changes nothing.
    if (!(step >= 0) || step >= ForwardTo()) return;
    Show(static_cast<std::size_t>(step));
}

void UISpriteTween::Show(std::size_t index) {
    if (index >= ImageSpriteList.size()) return;
    // Most frames of a pass show the sprite already there: no copy of its handle for those.
    const auto& sprite = ImageSpriteList[index];
    if (auto* shown = Find(image); shown && shown->sprite() != sprite) shown->SetSprite(sprite);
}

}  // namespace tuvik
