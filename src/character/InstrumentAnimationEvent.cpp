/*
 * Passes a state entry on to a second animator, held in a static reference that the SceneInstances
 * reset empties. With no animator there, entering the state does nothing.
 */
#include "character/InstrumentAnimationEvent.h"

#include "platform/anim/Animator.h"
#include "platform/core/ProcessState.h"

namespace tuvik {

Ref<Animator> InstrumentAnimationEvent::otherAninator;

namespace {
ProcessStateReset resetOther{"InstrumentAnimationEvent.otherAninator", ResetStage::SceneInstances,
                             [] { InstrumentAnimationEvent::otherAninator.reset(); }};
}

void InstrumentAnimationEvent::OnStateEnter(Animator&, const AnimatorStateInfo& info, int layerIndex) {
    if (Animator* other = otherAninator.get()) other->Play(AnimationClip, layerIndex, info.normalizedTime);
}

}  // namespace tuvik
