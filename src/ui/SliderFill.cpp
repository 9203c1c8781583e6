#include "ui/SliderFill.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"

namespace tuvik {

void SliderFill::Awake() {
    Slider* s = slider.get();
    if (!s) return;
    s->onValueChanged.AddListener(this, &SliderFill::Show);
    Show(s->value());
}

void SliderFill::Show(float) {
    const Slider* s = slider.get();
    RectTransform* f = fill.get();
    if (!s || !f) return;
    const float part = s->normalizedValue();
    f->sizeDelta.x = width * part;
    if (revealed.empty()) return;
    auto* image = f->gameObject().GetComponent<RawImage>();
    const SpriteFrame* frame = Sprites::Find(revealed);
    if (!image || !frame) return;  // a missing sprite is said where it is looked for
    image->texture = frame->texture;
    const glm::vec2 span = frame->uvMax - frame->uvMin;
    image->uvRect = {frame->uvMin, span.x * part, span.y};
}

}  // namespace tuvik
