#include "platform/core/ProcessState.h"

#include <vector>

namespace tuvik::ProcessState {
namespace {
std::vector<ResetFn>& Registry() {
    static std::vector<ResetFn> registry;
    return registry;
}
}  // namespace

void Register(ResetFn reset) { Registry().push_back(reset); }

void ResetAll() {
    for (ResetFn reset : Registry()) reset();
}

}  // namespace tuvik::ProcessState
