#pragma once
#include "tweens/AutoStartTween.h"
#include "tweens/TimedTween.h"

namespace tuvik {

class CanvasGroup;

// Fades the CanvasGroup of its object, and so everything under it, between two opacities (0
// transparent, 1 opaque). It keeps no side: every play runs From -> To and every reverse To -> From,
// however often they are called. Its first run puts the group at From.
class UIAlphaTween : public AutoStartTween<TimedTween> {
public:
    float From = 0;
    float To = 0;
    Notification<> OnReverseStart;
    Notification<> OnReverseCompleted;

    void PlayTween();
    void ReverseTween();
    // Every tween of the object; with AutoStart the automatic start plays again in the next frame.
    void Stop();
    void SetFrom();
    void SetTo();

protected:
    void Start() override;
    void AutoPlay() override { PlayTween(); }

private:
    void Run(float from, float to, Notification<>& started, Notification<>& completed);
    void Fade(float alpha);

    Cached<CanvasGroup> canvasGroup;
};

}  // namespace tuvik
