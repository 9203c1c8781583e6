/*
 * Turns the curve and loop numbers stored by components into the names the tween library takes,
 * with a default for numbers out of range.
 */
#include "tweens/TweenNames.h"

namespace tuvik {

// Indexed by EaseType, so the order must match that enumeration entry for entry: Linear is 21 and
// "linear" stands at index 21. A new curve needs the same place in both.
const std::array<std::string, 32> TweenNames::easeTypes = {
    "easeInQuad",   "easeOutQuad",   "easeInOutQuad",   "easeInCubic",   "easeOutCubic",   "easeInOutCubic",
    "easeInQuart",  "easeOutQuart",  "easeInOutQuart",  "easeInQuint",   "easeOutQuint",   "easeInOutQuint",
    "easeInSine",   "easeOutSine",   "easeInOutSine",   "easeInExpo",    "easeOutExpo",    "easeInOutExpo",
    "easeInCirc",   "easeOutCirc",   "easeInOutCirc",   "linear",        "spring",         "easeInBounce",
    "easeOutBounce", "easeInOutBounce", "easeInBack",   "easeOutBack",   "easeInOutBack",  "easeInElastic",
    "easeOutElastic", "easeInOutElastic"};

const std::array<std::string, 3> TweenNames::loopTypes = {"none", "loop", "pingPong"};

const std::string& TweenNames::Ease(int type) {
    // Both bounds are tested before indexing: -1 and 32 each give "linear".
    return type >= 0 && type < static_cast<int>(easeTypes.size()) ? easeTypes[type] : easeTypes[EaseType::Linear];
}

const std::string& TweenNames::Loop(int type) {
    return type >= 0 && type < static_cast<int>(loopTypes.size()) ? loopTypes[type] : loopTypes[0];
}

}  // namespace tuvik
