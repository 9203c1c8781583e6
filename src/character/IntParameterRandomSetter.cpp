/*
 * Checks the settings against the controller's parameters, and draws a new value for the chosen
 * parameter at each state entry.
 */
#include "character/IntParameterRandomSetter.h"

#include "platform/anim/Animator.h"
#include "platform/core/Random.h"

namespace tuvik {

Result<void> IntParameterRandomSetter::CheckSettings(const AnimatorController& controller) const {
    const int index = controller.FindParameter(IntParameterName);
    if (index < 0 || controller.parameters()[static_cast<std::size_t>(index)].type != AnimatorParameterType::Int)
        return Error{"IntParameterName \"" + IntParameterName + "\" is not an int parameter of the controller"};
    if (StateCount < 1) return Error{"StateCount must be at least 1, not " + std::to_string(StateCount)};
    return {};
}

void IntParameterRandomSetter::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    // The upper bound is excluded: a StateCount of 3 gives 0, 1 or 2, and the minimum of 1 gives
    // 0.
    animator.SetInteger(IntParameterName, Random::Range(0, StateCount));
}

}  // namespace tuvik
