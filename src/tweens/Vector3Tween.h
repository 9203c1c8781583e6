#pragma once
#include <glm/vec3.hpp>

#include "tweens/ReversibleTween.h"

namespace tuvik {

// A tween between two 3-vectors: what the rotation and the scale tweens share.
class Vector3Tween : public ReversibleTween<glm::vec3> {
public:
    glm::vec3 From;
    glm::vec3 To;

    // From -> To; unless forced, nothing when played in already.
    void PlayTween(bool force) {
        Note("PlayTween", force);
        Forward(force);
    }

protected:
    explicit Vector3Tween(glm::vec3 value) : From(value), To(value) {}
    void AutoPlay() override { PlayTween(false); }
    glm::vec3 ForwardFrom() const override { return From; }
    glm::vec3 ForwardTo() const override { return To; }
};

}  // namespace tuvik
