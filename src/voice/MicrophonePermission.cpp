#include "voice/MicrophonePermission.h"

#include "platform/core/Engine.h"
#include "platform/core/ProcessState.h"
#include "platform/permissions/Permissions.h"

namespace tuvik {

bool MicrophonePermission::showed = false;

namespace {
ProcessStateReset resetShowed{"MicrophonePermission.showed", ResetStage::Records,
                              [] { MicrophonePermission::showed = false; }};
}  // namespace

bool MicrophonePermission::IsPermitted(AndroidPermission) {
    Engine* engine = Engine::running();
    return engine && Permissions::Of(*engine).IsPermitted(kRecordAudio);
}

void MicrophonePermission::GrantPermission(AndroidPermission) {
    showed = true;
    if (Engine* engine = Engine::running()) Permissions::Of(*engine).Request(kRecordAudio);
}

}  // namespace tuvik
