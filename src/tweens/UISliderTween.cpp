/*
 * Plays the slider from StartValue, which is fitted to the slider's range on enable and written to
 * it.
 */
#include "tweens/UISliderTween.h"

#include "platform/ui/Controls.h"

namespace tuvik {

void UISliderTween::OnEnable() {
    SliderValueTween::OnEnable();
    if (Slider* s = slider()) {
        StartValue = s->Clamped(StartValue);
        s->SetValue(StartValue);
    }
}

void UISliderTween::PlayTween(float endValue) {
    Note("PlayTween", endValue);
    PlayFrom(StartValue, endValue);
}

void UISliderTween::AddPlayTween(float ammount) {
    Note("AddPlayTween", ammount);
    // StartValue moves on completion, so calls during a pass do not add up: from 10, adding 5
    // twice aims at 15 both times.
    PlayFrom(StartValue, StartValue + ammount);
}

void UISliderTween::Test() {
    Note("Test");
    const Slider* s = slider();
    if (!s) return;  // no maximum to take the quarters of
    StartValue = 0.25f * s->maxValue;
    PlayFrom(StartValue, 0.75f * s->maxValue);
}

}  // namespace tuvik
