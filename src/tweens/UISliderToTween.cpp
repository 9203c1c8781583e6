/*
 * Plays the slider from a remembered value, _currentValue, which is taken from the slider on
 * enable; a slider moved by other means afterwards does not change where the next pass starts.
 */
#include "tweens/UISliderToTween.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Controls.h"

namespace tuvik {

void UISliderToTween::OnEnable() {
    SliderValueTween::OnEnable();
    if (const Slider* s = slider()) _currentValue = s->value();
}

void UISliderToTween::PlayTween(float endValue) {
    Note("PlayTween", endValue);
    PlayFrom(_currentValue, endValue);
}

void UISliderToTween::Test() {
    Note("Test");
    _slider.Set(gameObject().GetComponent<Slider>());
    const Slider* s = slider();
    if (!s) return;  // no maximum to take the quarters of
    // With a maximum of 8 the pass runs from 2 to 6.
    _currentValue = 0.25f * s->maxValue;
    PlayFrom(_currentValue, 0.75f * s->maxValue);
}

}  // namespace tuvik
