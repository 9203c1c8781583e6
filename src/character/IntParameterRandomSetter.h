#pragma once
#include <string>

#include "platform/anim/StateMachineBehaviour.h"

namespace tuvik {

// Picks an animation variant when its state is entered: an integer parameter of the same state
// machine gets a number drawn uniformly from [0, StateCount), which transitions (and the sounds
// that match the variant) read.
class IntParameterRandomSetter : public StateMachineBehaviour {
public:
    std::string IntParameterName;
    int StateCount = 1;

    void Fields(FieldVisitor& v) override {
        v("IntParameterName", IntParameterName);
        v("StateCount", StateCount);
    }
    Result<void> CheckSettings(const AnimatorController& controller) const override;
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layerIndex) override;
};

}  // namespace tuvik
