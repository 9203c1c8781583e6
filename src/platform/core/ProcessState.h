#pragma once

namespace tuvik {

// Process-wide state (managers, singletons' `instance`, run-time flags, the random generator) lives
// until the process ends in the app, but tests need a fresh process between cases. Every such piece
// registers how to reset itself here, so that there is one call that does it all.
namespace ProcessState {
using ResetFn = void (*)();
void Register(ResetFn reset);
void ResetAll();
}  // namespace ProcessState

// Registers `reset` at static-initialisation time: `static ProcessStateReset r{[] { ... }};`
struct ProcessStateReset {
    explicit ProcessStateReset(ProcessState::ResetFn reset) { ProcessState::Register(reset); }
};

}  // namespace tuvik
