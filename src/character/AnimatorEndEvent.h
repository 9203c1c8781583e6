#pragma once
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Notification.h"

namespace tuvik {

// Tells the code when its state is entered and left, so that code can wait for an animation to run
// its course without knowing state names. A controller's end event is the first one found in it
// (Animator::GetBehaviour<AnimatorEndEvent>()).
class AnimatorEndEvent : public StateMachineBehaviour {
public:
    Notification<> EnterAnimation;
    Notification<> ExitAnimationEnded;

    // Its state is current: entered and not left since.
    bool inState() const { return inState_; }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layerIndex) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& info, int layerIndex) override;

private:
    bool inState_ = false;
};

}  // namespace tuvik
