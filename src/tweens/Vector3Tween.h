#pragma once
#include <glm/vec3.hpp>

#include "tweens/ValueTween.h"

namespace tuvik {

// A tween between two 3-vectors whose reverse pass, started only when played in, raises events of
// its own: what the rotation and the scale tweens share.
class Vector3Tween : public ValueTween {
public:
    glm::vec3 From;
    glm::vec3 To;
    Notification<> OnStartReverse;
    Notification<> OnCompletedReverse;

    // From -> To; unless forced, nothing when played in already.
    void PlayTween(bool force);
    // To -> From, only when played in.
    void ReverseTween();
    void ToggleTween();

protected:
    explicit Vector3Tween(glm::vec3 value) : From(value), To(value) {}
    void AutoPlay() override { PlayTween(false); }

    // Puts the property at a value of a pass.
    virtual void Write(glm::vec3 value) = 0;
    // Right after a pass was started.
    virtual void PassStarted() {}

private:
    void Forward(bool force);
    void Reverse();
};

}  // namespace tuvik
