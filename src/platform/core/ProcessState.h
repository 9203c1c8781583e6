#pragma once
#include <string>
#include <vector>

namespace tuvik {

// Process-wide state (managers, singletons' `instance`, run-time flags, the saved game) lives until
// the process ends in the app, but tests need a fresh process between cases. Every such piece
// registers a named entry saying how to reset itself, so that there is one call that does it all.
//
// Entries reset stage by stage, and by name within a stage, so the order never depends on the
// order in which static initialisers happened to run:
//   SceneInstances: weak handles to scene components (nothing owns anything through them);
//   Managers:       process-wide managers, which may hold objects of the persistent scene;
//   Records:        plain records and flags, which managers may still read while they reset.
// The random generator is not process state: each engine seeds it from its options.
enum class ResetStage { SceneInstances, Managers, Records };

namespace ProcessState {
using ResetFn = void (*)();
void Register(std::string name, ResetStage stage, ResetFn reset);
void ResetAll();
// The names of every entry, in the order ResetAll resets them.
std::vector<std::string> Entries();
}  // namespace ProcessState

// Registers an entry at static-initialisation time:
//   static ProcessStateReset r{"TalkListen.instance", ResetStage::SceneInstances, [] { ... }};
struct ProcessStateReset {
    ProcessStateReset(std::string name, ResetStage stage, ProcessState::ResetFn reset) {
        ProcessState::Register(std::move(name), stage, reset);
    }
};

}  // namespace tuvik
