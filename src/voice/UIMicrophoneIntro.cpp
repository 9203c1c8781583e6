#include "voice/UIMicrophoneIntro.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/permissions/Permissions.h"
#include "startup/SGamePackageSave.h"
#include "startup/SPermanetVariables.h"
#include "startup/SSaveLoad.h"
#include "voice/MicrophonePermission.h"

namespace tuvik {
namespace {
const char* Word(bool value) { return value ? "True" : "False"; }
constexpr auto kMicrophone = MicrophonePermission::AndroidPermission::RECORD_AUDIO;
}  // namespace

void UIMicrophoneIntro::OnEnable() { Permissions::Of(engine()).Answered.AddListener(this, &UIMicrophoneIntro::Answered); }

void UIMicrophoneIntro::OnDisable() {
    Permissions::Of(engine()).Answered.RemoveListener(this, &UIMicrophoneIntro::Answered);
}

void UIMicrophoneIntro::showMicrophoneDialog() { checkPermissions(); }

void UIMicrophoneIntro::checkPermissions() {
    if (MicrophonePermission::IsPermitted(kMicrophone)) {
        Log::Info("RECORD_AUDIO is already permitted!!");
        SPermanetVariables::isMicrophonePermitted = true;
        permissionFinish();
        return;
    }
    SPermanetVariables::isMicrophonePermitted = false;
    SSaveLoad::load(false);
    const bool shown = SGamePackageSave::GetInstance().m_IsMicrophoneShow;
    Log::Info(std::string("MicrophoneShow") + Word(shown));
    if (!shown) SPermanetVariables::isMicrophoneShow = true;
    if (GameObject* balloon = tuvikBalloon.get()) {
        balloon->SetActive(true);
        return;
    }
    launchPermission();
}

void UIMicrophoneIntro::closeTuvikBalloon() {
    if (GameObject* balloon = tuvikBalloon.get()) balloon->SetActive(false);
    launchPermission();
}

void UIMicrophoneIntro::launchPermission() {
    Log::Info("RECORD_AUDIO is launching ...");
    MicrophonePermission::GrantPermission(kMicrophone);
}

void UIMicrophoneIntro::OnApplicationFocus(bool focus) {
    Log::Info(std::string("------------>MicrophonePermission ") + Word(focus) + " " + Word(MicrophonePermission::showed));
    if (focus) RequestDone();
}

void UIMicrophoneIntro::Answered(const std::string& permission) {
    if (permission == MicrophonePermission::kRecordAudio) RequestDone();
}

void UIMicrophoneIntro::RequestDone() {
    if (!MicrophonePermission::showed) return;
    MicrophonePermission::showed = false;
    if (MicrophonePermission::IsPermitted(kMicrophone)) {
        Log::Info("RECORD_AUDIO is permitted!!");
        SPermanetVariables::isMicrophonePermitted = true;
    }
    permissionFinish();
}

void UIMicrophoneIntro::permissionFinish() {
    if (!microphoneFinish.HasListeners()) return;
    Log::Info("-------------------------------->permissionFinish");
    microphoneFinish.Raise();
}

}  // namespace tuvik
