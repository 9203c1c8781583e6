#include "startup/SPermanetVariables.h"

#include "platform/core/ProcessState.h"

namespace tuvik {

// Defined here, not inline in the header: a user of the flags then links this file, and with it
// the reset below.
bool SPermanetVariables::isMicrophonePermitted = false;
bool SPermanetVariables::isMicrophoneShow = false;

namespace {
ProcessStateReset resetFlags{"SPermanetVariables", ResetStage::Records, [] {
    SPermanetVariables::isMicrophonePermitted = false;
    SPermanetVariables::isMicrophoneShow = false;
}};
}  // namespace

}  // namespace tuvik
