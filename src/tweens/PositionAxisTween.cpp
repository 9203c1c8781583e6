#include "tweens/PositionAxisTween.h"

namespace tuvik {

void PositionAxisTween::OnEnable() {
    AxisTween::OnEnable();
    gameObject().transform().localPosition = From;
}

void PositionAxisTween::Write(int axis, float value) { gameObject().transform().localPosition[axis] = value; }

void PositionAxisTween::PlayToggle(bool value) {
    Note("PlayToggle", value);
    if (value)
        Forward();
    else
        Reverse();
}

}  // namespace tuvik
