#pragma once
#include <glm/vec3.hpp>

#include "tweens/ValueTween.h"

namespace tuvik {

// Turns an object between two sets of Euler angles in degrees, blended angle by angle (no shortest
// way: 350 to 10 turns back through 340), as its local rotation or as its rotation in the world.
// Its first run puts it at From; enabling it again does not, and disabling it clears its flags.
class UIRotationTween : public ValueTween {
public:
    bool UseLocalRotation = false;
    glm::vec3 From{0.0f};
    glm::vec3 To{0.0f};
    Notification<> OnStartReverse;
    Notification<> OnCompletedReverse;

    void PlayTween(bool force);
    // To -> From, only when played in.
    void ReverseTween();
    void ToggleTween();
    // Every tween of the object; the flags stay.
    void stop();
    void SetFrom();
    void SetTo();

protected:
    void Start() override;
    void OnEnable() override {}
    void OnDisable() override;
    void AutoPlay() override { PlayTween(false); }

private:
    void Forward(bool force);
    void Reverse();
    void Turn(glm::vec3 degrees);
    glm::vec3 Angles() const;
};

}  // namespace tuvik
