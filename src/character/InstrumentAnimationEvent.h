#pragma once
#include <string>

#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Ref.h"

namespace tuvik {

// Makes a second state machine (the prop in the character's hands) play the matching state at the
// same moment: on entering its state, otherAninator plays AnimationClip on the same layer from the
// entered state's normalized time. The character controller sets otherAninator and clears it.
class InstrumentAnimationEvent : public StateMachineBehaviour {
public:
    static Ref<Animator> otherAninator;  // shared by every instance; empty: nothing to mirror
    std::string AnimationClip;  // the name of the state to play on otherAninator

    void Fields(FieldVisitor& v) override { v("AnimationClip", AnimationClip); }
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layerIndex) override;
};

}  // namespace tuvik
