#pragma once
#include "tweens/SliderValueTween.h"

namespace tuvik {

// Moves the slider of its object to an end value from StartValue, the slider's value at rest,
// which each completed pass moves to its end (clamped). Enabling it puts the slider back at
// StartValue, so a pass cut short by a disable is undone.
class UISliderTween : public SliderValueTween {
public:
    float StartValue = 0;

    void PlayTween(float endValue);
    void AddPlayTween(float ammount);  // to StartValue + ammount
    void Test();                       // a demonstration: from a quarter of the slider's maximum to three

protected:
    void OnEnable() override;
    void Arrived() override { StartValue = _endValue; }
};

}  // namespace tuvik
