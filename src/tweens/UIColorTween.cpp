/*
 * Plays the colour blend forward and writes each blended colour to the graphic.
 */
#include "tweens/UIColorTween.h"

#include "platform/ui/Graphic.h"

namespace tuvik {

void UIColorTween::PlayTween() {
    Note("PlayTween");
    Forward(false);
}

void UIColorTween::Write(glm::vec4 colour) {
    if (auto* graphic = Find(image)) graphic->color = colour;
}

}  // namespace tuvik
