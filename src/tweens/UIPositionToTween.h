#pragma once
#include <glm/vec2.hpp>

#include "tweens/ValueTween.h"

namespace tuvik {

// Slides an interface element from wherever it is when played to one anchored position; there is
// no way back. Its first run leaves the element where it is.
class UIPositionToTween : public ValueTween {
public:
    glm::vec2 To{0.0f};
    glm::vec2 From{0.0f};  // captured at each play

    // From the element's present position to To; unless forced, nothing when played already.
    void PlayTween(bool force);
    void SetTo();

protected:
    void AutoPlay() override { PlayTween(false); }
};

}  // namespace tuvik
