#include "tweens/UIShakeTween.h"

#include "platform/tween/TweenSystem.h"

namespace tuvik {

void UIShakeTween::PlayTween() {
    Note("PlayTween");
    const std::pair<ShakeRecord*, ShakeProperty> records[] = {
        {&position, ShakeProperty::Position}, {&rotation, ShakeProperty::Rotation}, {&scale, ShakeProperty::Scale}};
    for (const auto& [shaken, property] : records) {
        ShakeRecord* record = shaken;  // a plain variable: lambdas may capture it
        if (!record->isActive) continue;
        ShakeSettings settings;
        settings.property = property;
        settings.amount = record->Ammount;
        settings.delay = record->Delay;
        settings.duration = record->Duration;
        settings.realTime = record->IgnoreTimeScale;
        settings.onStart = [record] { record->OnStart.Raise(); };
        settings.onComplete = [record] { record->OnCompleted.Raise(); };
        tweens().Shake(gameObject(), *this, std::move(settings));
    }
}

void UIShakeTween::StopTween() {
    Note("StopTween");
    StopTweens();
}

}  // namespace tuvik
