#pragma once
#include <functional>

#include "tweens/TimedTween.h"

namespace tuvik {

// A tween component that runs to an end value given at call time, each pass starting where the
// last one ended; it has no automatic start and no way back. It is busy from the call until the
// pass completes, and a call while it is busy does nothing. A looping pass starts every further
// round just before the completion of the one before, so it is busy only until its first round ends.
class EndValueTween : public TimedTween {
protected:
    void OnEnable() override { isPlaying = false; }

    // Unless busy: a pass from `from` to `to`, each value handed to `write`, that will end at `end`
    // (`to` as the target can hold it). An end that is not a finite number is refused with an
    // error line. The completion raises OnCompleted, then clears the busy flag, then calls Arrived:
    // a listener of OnCompleted still finds the component busy and the old start value in place.
    void Run(float from, float to, float end, std::function<void(float)> write);
    // A pass has completed at `_endValue`, where the next one starts.
    virtual void Arrived() = 0;

    bool isPlaying = false;
    float _endValue = 0;
};

}  // namespace tuvik
