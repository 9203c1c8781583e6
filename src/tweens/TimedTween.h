#pragma once
#include "tweens/TweenComponent.h"

namespace tuvik {

// A tween component whose passes all share one timing, set in the editor, and whose forward passes
// raise its start and completion events.
class TimedTween : public TweenComponent {
public:
    float Delay = 0;     // seconds before every pass
    float Duration = 0;  // seconds of one pass
    EaseType Ease = Linear;
    LoopType Loop = LoopType::None;
    bool IgnoreTimeScale = false;  // by the unscaled clock
    Notification<> OnStart;
    Notification<> OnCompleted;

protected:
    virtual PassTiming Timing() const { return {Delay, Duration, Ease, Loop, IgnoreTimeScale}; }
};

}  // namespace tuvik
