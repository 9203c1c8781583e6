#include "ui/SliderLerp.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Controls.h"

namespace tuvik {

void SliderLerp::Awake() {
    slider_ = gameObject().GetComponent<Slider>();
    RegisterInvokable("launchAction", &SliderLerp::launchAction);
}

void SliderLerp::init(float value) {
    targetValue = value;
    if (!(value > 0)) {
        finishLerp.Raise();
        return;
    }
    if (timeLerpInSeconds > 0)
        isTime = true;
    else if (speedLerp > 0)
        isTime = false;
    else
        Log::Error("Time and Speed is 0 or less");
    // A fill under way goes on from its own level, which the slider may hold rounded.
    if (const Slider* slider = slider_.get(); slider && !isEnable) level = slider->value();
    isEnable = true;
}

void SliderLerp::Update() {
    if (!isEnable) return;
    Slider* slider = slider_.get();
    // A target past the maximum is reached at the maximum: the slider holds nothing above it.
    if (!slider || !(slider->Clamped(targetValue) > level)) {
        isEnable = false;
        Invoke("launchAction", timeToFinish);
        return;
    }
    // The last step stops at the target: a fill by thirds ends on each third, not past it.
    level = std::min(level + Step(level), slider->Clamped(targetValue));
    slider->SetValue(level);
}

float SliderLerp::Step(float value) const {
    if (isTime && timeLerpInSeconds > 0) return time().deltaTime * targetValue / timeLerpInSeconds;
    if (!isTime && speedLerp > 0) return time().deltaTime * speedLerp;
    return targetValue - value;
}

}  // namespace tuvik
