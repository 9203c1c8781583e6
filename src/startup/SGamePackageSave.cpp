/*
 * Creates the process-wide saved-game record on first use and gives SSaveLoad a weak reference to
 * it, so GetInstance must run before a save or load can reach a record.
 */
#include "startup/SGamePackageSave.h"

#include "platform/core/ProcessState.h"
#include "startup/SSaveLoad.h"

namespace tuvik {

std::shared_ptr<SGamePackageSave> SGamePackageSave::current;

namespace {
ProcessStateReset resetRecord{"SGamePackageSave.current", ResetStage::Managers, [] { SGamePackageSave::current.reset(); }};
}  // namespace

SGamePackageSave& SGamePackageSave::GetInstance() {
    if (!current) {
        current = std::make_shared<SGamePackageSave>();
        SSaveLoad::pkgInstance = current;
    }
    return *current;
}

}  // namespace tuvik
