#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/Record.h"
#include "platform/storage/Result.h"

namespace tuvik {

class Animator;
class AnimatorController;
struct AnimatorStateInfo;

// Code attached to a state of a controller. Each assignment of a controller to an animator creates
// its own instances, so a behaviour may keep state and listeners of its own. A behaviour's settings
// are its record fields (Fields), applied from the controller's JSON with OverwriteFromJson.
// Callbacks are guarded: one that throws gives one error line and the animator goes on.
class StateMachineBehaviour : public Record {
public:
    void Fields(FieldVisitor&) override {}

    // Asked once per controller load, on an instance carrying the state's settings: an error makes
    // the controller an error (say what is wrong with the settings, e.g. a parameter it lacks).
    virtual Result<void> CheckSettings(const AnimatorController&) const { return {}; }

    // The state has just become current (its normalized time is where it starts).
    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // Every later step in which the state stays current.
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}
    // The state is being left (the info is as it was when left).
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&, int /*layerIndex*/) {}

protected:
    StateMachineBehaviour() = default;
};

// Creates behaviours by the type name written in controllers. Registration is explicit (a static
// library drops the object files nobody references, taking self-registering statics with them):
// each subsystem registers its behaviours before its controllers are loaded. Registering a type
// again under its own name does nothing; a name taken by another type is refused with an error line.
namespace BehaviourRegistry {
using Factory = std::unique_ptr<StateMachineBehaviour> (*)();

void Register(std::string typeName, Factory factory);
template <class T>
std::unique_ptr<StateMachineBehaviour> Make() {
    return std::make_unique<T>();
}
template <class T>
void Register(std::string typeName) {
    Register(std::move(typeName), &Make<T>);
}
// Null when no type has that name.
std::unique_ptr<StateMachineBehaviour> Create(std::string_view typeName);
}  // namespace BehaviourRegistry

}  // namespace tuvik
