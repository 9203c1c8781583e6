#pragma once
#include "tweens/EndValueTween.h"

namespace tuvik {

class Slider;

// An end-value tween of the slider of its own object. A pass runs to the end value as it was asked
// for, each value clamped by the slider, so an end beyond the slider's range reaches the limit
// early and waits there; the next pass starts from the limit. Without a slider the passes move
// nothing and end where they were asked to.
class SliderValueTween : public EndValueTween {
protected:
    void Awake() override;

    // A pass from `start` to `endValue`, ending at `endValue` clamped.
    void PlayFrom(float start, float endValue);
    Slider* slider() const { return _slider.get(); }

    Cached<Slider> _slider;
};

}  // namespace tuvik
