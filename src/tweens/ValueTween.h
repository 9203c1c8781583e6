#pragma once
#include <functional>

#include <glm/vec4.hpp>

#include "tweens/AutoStartTween.h"
#include "tweens/TweenTiming.h"

namespace tuvik {

// A tween component that animates one value from one end to the other and back: the timing of its
// passes, the start and completion events of its forward passes, and the side it was last sent to.
// `Played` changes when a pass is started, not when it ends: the element counts as played in from
// the start of a forward pass until a reverse pass is started.
class ValueTween : public AutoStartTween, public TweenTiming {
public:
    bool Played = false;

protected:
    using Writer = std::function<void(const glm::vec4&)>;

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
    // Called when a pass completes, before its completion event.
    virtual void Completing() {}

private:
    void Run(int width, glm::vec4 from, glm::vec4 to, Writer write, Notification<>& started, Notification<>& completed);
};

}  // namespace tuvik
