#pragma once
#include "tweens/AutoStartTween.h"
#include "tweens/TimedTween.h"

namespace tuvik {

// A tween component that animates one value from one end to the other and back, and keeps the
// side it was last sent to. `Played` changes when a pass is started, not when it ends: the element
// counts as played in from the start of a forward pass until a reverse pass is started.
class ValueTween : public AutoStartTween<TimedTween> {
public:
    bool Played = false;

protected:
    void OnEnable() override;

    // The side tests of the forward and reverse operations: false when they start nothing. A forced
    // one first puts the component on the side it leaves.
    bool ForwardAllowed(bool force);
    bool ReverseAllowed(bool force);
    // A pass over the first `width` lanes with the component's timing, each value handed to
    // `write`; a forward pass ends on the in side, a reverse one (raising the given events) out.
    void RunForward(int width, glm::vec4 from, glm::vec4 to, Writer write);
    void RunReverse(int width, glm::vec4 from, glm::vec4 to, Writer write, Notification<>& started,
                    Notification<>& completed);
};

}  // namespace tuvik
