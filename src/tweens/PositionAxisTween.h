#pragma once
#include "tweens/AxisTween.h"

namespace tuvik {

// Moves an object's local position one axis at a time. Every enable puts it at From.
class PositionAxisTween : public AxisTween {
public:
    PositionAxisTween() : AxisTween(glm::vec3(0.0f)) {}

    // PlayTween when true, ReverseTween when false.
    void PlayToggle(bool value);

protected:
    void OnEnable() override;
    void Write(int axis, float value) override;
};

}  // namespace tuvik
