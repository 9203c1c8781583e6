#pragma once
#include <glm/vec3.hpp>

#include "tweens/ValueTween.h"

namespace tuvik {

// Scales an object between two local scales, and knows whether a pass of it is playing: started
// and neither completed nor paused (a stop leaves that as it was). Enabling it puts it at From.
class UIScaleTween : public ValueTween {
public:
    glm::vec3 From{1.0f};
    glm::vec3 To{1.0f};
    Notification<> OnStartReverse;
    Notification<> OnCompletedReverse;

    // From -> To; unless `reset`, nothing when played in already.
    void PlayTween(bool reset);
    // To -> From, only when played in.
    void ReverseTween();
    void ToggleTween();
    bool IsPlaying() const { return isPlaying; }
    // Every tween of the object, whichever component started it.
    void Pause();
    void Resume();
    void Stop();
    // Clears both flags and puts the scale back at From.
    void ResetPositions();
    // Counts as played in and playing, starting nothing: the next toggle or reverse runs back.
    void SetAsReversed();
    void SetFrom();
    void SetTo();

protected:
    void OnEnable() override;
    void Start() override;
    void AutoPlay() override { PlayTween(false); }
    void Completing() override { isPlaying = false; }

private:
    void Forward(bool reset);
    void Reverse();
    void Scale(glm::vec3 scale) const;

    bool isPlaying = false;
};

}  // namespace tuvik
