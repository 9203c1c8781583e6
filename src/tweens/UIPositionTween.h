#pragma once
#include <glm/vec2.hpp>

#include "tweens/ValueTween.h"

namespace tuvik {

class RectTransform;

// Slides an interface element between two anchored positions. When it first runs the element is
// put at `From`; the updates have no effect on an object without a RectTransform.
class UIPositionTween : public ValueTween {
public:
    glm::vec2 From{0.0f};
    glm::vec2 To{0.0f};
    Notification<> OnReverseStart;
    Notification<> OnReverseCompleted;

    // From -> To; unless forced, nothing when played in already.
    void PlayTween(bool force);
    // To -> From; unless forced, nothing when not played in.
    void ReverseTween(bool force);
    // From wherever the element is now to From; the side test of ReverseTween.
    void PlaybackTween(bool force);
    void ToggleTween();
    // Stops every tween of the object, puts the element at From and clears both flags.
    void Reset();
    void SetFrom();
    void SetTo();

protected:
    void Start() override;
    void AutoPlay() override { PlayTween(false); }

private:
    RectTransform* element() const;
    void Forward(bool force);
    void ReverseFrom(glm::vec2 start);
    void Place(glm::vec2 position) const;
};

}  // namespace tuvik
