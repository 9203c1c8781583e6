#include "character/AnimatorEndEvent.h"

namespace tuvik {

void AnimatorEndEvent::OnStateEnter(Animator&, const AnimatorStateInfo&, int) { EnterAnimation.Raise(); }

void AnimatorEndEvent::OnStateExit(Animator&, const AnimatorStateInfo&, int) { ExitAnimationEnded.Raise(); }

}  // namespace tuvik
