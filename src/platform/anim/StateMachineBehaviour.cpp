#include "platform/anim/StateMachineBehaviour.h"

#include <map>

#include "platform/core/Log.h"

namespace tuvik::BehaviourRegistry {
namespace {
// Type names are fixed for the life of the process (controllers name them), so this table is not
// process state: ProcessState::ResetAll leaves it alone.
std::map<std::string, Factory, std::less<>>& Types() {
    static std::map<std::string, Factory, std::less<>> types;
    return types;
}
}  // namespace

void Register(std::string typeName, Factory factory) {
    auto [it, added] = Types().emplace(std::move(typeName), factory);
    if (!added && it->second != factory)
        Log::Error("behaviours: the type name \"" + it->first + "\" is taken by another type; not registered again");
}

std::unique_ptr<StateMachineBehaviour> Create(std::string_view typeName) {
    auto it = Types().find(typeName);
    return it == Types().end() ? nullptr : it->second();
}

}  // namespace tuvik::BehaviourRegistry
