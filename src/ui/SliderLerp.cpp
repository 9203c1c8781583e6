#include "ui/SliderLerp.h"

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
    isEnable = true;
}

void SliderLerp::Update() {
    if (!isEnable) return;
    Slider* slider = slider_.get();
    // A target past the maximum is reached at the maximum: the slider holds nothing above it.
    if (!slider || !(slider->Clamped(targetValue) > slider->value())) {
        isEnable = false;
        Invoke("launchAction", timeToFinish);
        return;
    }
    slider->SetValue(slider->value() + Step(slider->value()));
}

float SliderLerp::Step(float value) const {
    if (isTime && timeLerpInSeconds > 0) return time().deltaTime * targetValue / timeLerpInSeconds;
    if (!isTime && speedLerp > 0) return time().deltaTime * speedLerp;
    return targetValue - value;
}

}  // namespace tuvik
