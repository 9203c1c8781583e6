/*
 * Updates the flag before raising each notification, so a listener that asks inState() gets the
 * new answer.
 */
#include "character/AnimatorEndEvent.h"

namespace tuvik {

void AnimatorEndEvent::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {
    inState_ = true;
    EnterAnimation.Raise();
}

void AnimatorEndEvent::OnStateExit(Animator&, const AnimatorStateInfo&, int) {
    inState_ = false;
    ExitAnimationEnded.Raise();
}

}  // namespace tuvik
