#include "tweens/SliderValueTween.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Controls.h"

namespace tuvik {

void SliderValueTween::Awake() { _slider.Set(gameObject().GetComponent<Slider>()); }

void SliderValueTween::PlayFrom(float start, float endValue) {
    const Slider* target = slider();
    Run(start, endValue, target ? target->Clamped(endValue) : endValue, [this](float v) {
        if (Slider* s = slider()) s->SetValue(v);
    });
}

}  // namespace tuvik
