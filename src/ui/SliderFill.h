#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class RawImage;
class RectTransform;
class Slider;

// Draws the value of a slider as the width of its fill, an element anchored at its left end: the
// fill's picture stretched over that width, or, for a raw image given `revealed`, that sprite cut
// at the value, so that a row of pictures (stars) shows as far as the value has got.
class SliderFill : public Component {
public:
    Ref<Slider> slider;
    Ref<RectTransform> fill;
    float width = 0;       // the fill's width at the slider's maximum
    std::string revealed;  // a sprite, "ATLAS/SPRITE", shown on the fill's raw image

protected:
    void Awake() override;

private:
    void Show(float value);
};

}  // namespace tuvik
