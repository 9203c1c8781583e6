#pragma once
#include "tweens/Vector3Tween.h"

namespace tuvik {

// Turns an object between two sets of Euler angles in degrees, blended angle by angle (no shortest
// way: 350 to 10 turns back through 340), as its local rotation or as its rotation in the world.
// Its first run puts it at From; enabling it again does not, and disabling it clears its flags.
class UIRotationTween : public Vector3Tween {
public:
    bool UseLocalRotation = false;

    UIRotationTween() : Vector3Tween(glm::vec3(0.0f)) {}

    // Every tween of the object; the flags stay.
    void stop();
    void SetFrom();
    void SetTo();

protected:
    void Start() override;
    void OnEnable() override {}
    void OnDisable() override;
    void Write(glm::vec3 degrees) override;

private:
    glm::vec3 Angles() const;
};

}  // namespace tuvik
