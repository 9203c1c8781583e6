#pragma once
#include "tweens/SliderValueTween.h"

namespace tuvik {

// Moves the slider of its object to an end value from wherever the slider was when the component
// was enabled, or from the end of its last completed pass (clamped).
class UISliderToTween : public SliderValueTween {
public:
    void PlayTween(float endValue);
    void Test();  // a demonstration: from a quarter of the slider's maximum to three

protected:
    void OnEnable() override;
    void Arrived() override { _currentValue = _endValue; }

private:
    float _currentValue = 0;  // where the next pass starts
};

}  // namespace tuvik
