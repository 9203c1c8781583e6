#include "platform/core/ProcessState.h"

#include <algorithm>
#include <tuple>

#include "platform/core/Log.h"

namespace tuvik::ProcessState {
namespace {
struct Entry {
    std::string name;
    ResetStage stage;
    ResetFn reset;
};

// Kept sorted in reset order, so ResetAll only walks it.
std::vector<Entry>& Registry() {
    static std::vector<Entry> registry;
    return registry;
}

bool Before(const Entry& a, const Entry& b) { return std::tie(a.stage, a.name) < std::tie(b.stage, b.name); }
}  // namespace

void Register(std::string name, ResetStage stage, ResetFn reset) {
    auto& registry = Registry();
    const bool taken = std::any_of(registry.begin(), registry.end(), [&](const Entry& e) { return e.name == name; });
    if (taken) {
        // Two pieces of state under one name would make the listed order ambiguous.
        Log::Error("process state: the name \"" + name + "\" is registered twice");
        return;
    }
    Entry entry{std::move(name), stage, reset};
    registry.insert(std::upper_bound(registry.begin(), registry.end(), entry, Before), std::move(entry));
}

void ResetAll() {
    for (const Entry& entry : Registry()) entry.reset();
}

std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const Entry& entry : Registry()) names.push_back(entry.name);
    return names;
}

}  // namespace tuvik::ProcessState
