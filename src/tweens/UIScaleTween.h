#pragma once
#include "tweens/Vector3Tween.h"

namespace tuvik {

// Scales an object between two local scales, and knows whether a pass of it is playing: started
// and neither completed nor paused (a stop leaves that as it was). Enabling it puts it at From.
// PlayTween's flag is called `reset` here.
class UIScaleTween : public Vector3Tween {
public:
    UIScaleTween() : Vector3Tween(glm::vec3(1.0f)) {}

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
    void Write(glm::vec3 scale) override;
    void PassStarted() override { isPlaying = true; }
    void Completing() override { isPlaying = false; }

private:
    bool isPlaying = false;
};

}  // namespace tuvik
