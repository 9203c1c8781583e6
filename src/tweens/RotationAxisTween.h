#pragma once
#include <glm/gtc/quaternion.hpp>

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
    // The rotation it set last, and the cosines and sines of the halves of the three angles it was
    // made of. While the object keeps that rotation, the triple Write would read back and choose is
    // the one it was made of, so only the angle written is worked out anew.
    glm::quat set{0, 0, 0, 0};  // none yet: no rotation is all zeros
    glm::vec3 cosines{1.0f};
    glm::vec3 sines{0.0f};
};

}  // namespace tuvik
