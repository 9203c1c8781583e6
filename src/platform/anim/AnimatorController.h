#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/storage/Result.h"

namespace tuvik {

enum class AnimatorParameterType { Trigger, Bool, Int, Float };
// A trigger's and a bool's value is a bool, an int's an int, a float's a float.
using AnimatorValue = std::variant<bool, int, float>;

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type;
    AnimatorValue defaultValue;
};

// If/IfNot test bools and triggers; the other modes compare ints and floats with the threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter;  // index in AnimatorController::parameters()
    AnimatorConditionMode mode;
    AnimatorValue threshold;  // of the parameter's value type; unused by If/IfNot
};

struct AnimatorTransition {
    int destination;  // index of a state of the same layer
    std::vector<AnimatorCondition> conditions;  // all must hold
    std::optional<double> exitTime;  // normalized time the source state must have reached
    float duration = 0;  // crossfade seconds: blends poses only, no effect on the state machine
};

struct AnimatorBehaviourDef {
    std::string type;      // a name of BehaviourRegistry
    std::string settings;  // the settings as a JSON object, for OverwriteFromJson
};

struct AnimatorState {
    std::string name;
    std::string clip;
    // Kept as the decimals written, so that a state ends on the frame its length says.
    double length = 0;  // seconds of the clip at speed 1
    double speed = 1;
    bool loop = false;
    std::vector<AnimatorBehaviourDef> behaviours;
    std::vector<AnimatorTransition> transitions;  // in the order they are tried
    int firstBehaviour = 0;  // index of its first behaviour among all of the controller's
};

struct AnimatorLayer {
    std::string name;
    std::vector<AnimatorState> states;
    int defaultState = 0;
    std::vector<AnimatorTransition> anyState;  // tried before the current state's own
};

// A state machine asset: parameters and layers of states, read from JSON (docs/engine.md gives
// the format). Immutable once loaded, so animators share it.
class AnimatorController {
public:
    // A controller, or one error naming the controller and what is wrong where.
    static Result<std::shared_ptr<const AnimatorController>> FromJson(std::string_view json, std::string name);

    const std::string& name() const { return name_; }
    const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& layers() const { return layers_; }
    int behaviourCount() const { return behaviourCount_; }

    // Index in parameters(), or -1.
    int FindParameter(std::string_view name) const;
    // Index in the layer's states, or -1 (also for a layer that does not exist).
    int FindState(int layer, std::string_view name) const;

private:
    class Loader;
    AnimatorController() = default;
    std::string name_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    std::map<std::string, int, std::less<>> parameterIndex_;
    int behaviourCount_ = 0;
};

}  // namespace tuvik
