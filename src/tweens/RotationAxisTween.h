#pragma once
#include "tweens/AxisTween.h"

namespace tuvik {

// Turns an object one Euler angle (degrees, local) at a time. Every enable puts it at From.
class RotationAxisTween : public AxisTween {
public:
    RotationAxisTween() : AxisTween(glm::vec3(0.0f)) {}

protected:
    void OnEnable() override;
    void Write(int axis, float degrees) override;

private:
    glm::vec3 written{0.0f};  // the angle each axis wrote last
};

}  // namespace tuvik
