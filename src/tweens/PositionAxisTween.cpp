#include "tweens/PositionAxisTween.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {

void PositionAxisTween::OnEnable() {
    AxisTween::OnEnable();
    element_.Set(gameObject().GetComponent<RectTransform>());
    for (int axis = 0; axis < 3; ++axis) Write(axis, From[axis]);
}

void PositionAxisTween::Write(int axis, float value) {
    if (RectTransform* element = element_.get(); element && axis < 2)
        element->anchoredPosition[axis] = value;
    else
        gameObject().transform().localPosition[axis] = value;
}

void PositionAxisTween::PlayToggle(bool value) {
    Note("PlayToggle", value);
    if (value)
        Forward();
    else
        Reverse();
}

}  // namespace tuvik
