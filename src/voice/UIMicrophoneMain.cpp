#include "voice/UIMicrophoneMain.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/permissions/Permissions.h"
#include "startup/SPermanetVariables.h"
#include "tweens/UIPositionTween.h"
#include "voice/MicrophonePermission.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {
const char* Word(bool value) { return value ? "True" : "False"; }
constexpr auto kMicrophone = MicrophonePermission::AndroidPermission::RECORD_AUDIO;
}  // namespace

void UIMicrophoneMain::Awake() { RegisterInvokable("showAdvice", &UIMicrophoneMain::showAdvice); }

void UIMicrophoneMain::OnEnable() { Permissions::Of(engine()).Answered.AddListener(this, &UIMicrophoneMain::Answered); }

void UIMicrophoneMain::OnDisable() {
    Permissions::Of(engine()).Answered.RemoveListener(this, &UIMicrophoneMain::Answered);
}

void UIMicrophoneMain::showRequestPermission() {
    Log::Info("MICROPHONE MAIN");
    if (!CheckGranted()) launchPermission();
}

bool UIMicrophoneMain::CheckGranted() {
    Log::Info("showRequestPermission");
    if (MicrophonePermission::IsPermitted(kMicrophone)) {
        Log::Info("IsPermitted true");
        StartListener();
        hideButton();
        return true;
    }
    Log::Info("IsPermitted false");
    Log::Info("shouldShowRequestPermissionRationale true");
    return false;
}

void UIMicrophoneMain::launchPermission() {
    Log::Info("RECORD_AUDIO is launching ...");
    MicrophonePermission::GrantPermission(kMicrophone);
}

void UIMicrophoneMain::OnApplicationFocus(bool focus) {
    Log::Info(std::string("------------>MicrophonePermission ") + Word(focus) + " " + Word(MicrophonePermission::showed));
    if (focus) RequestDone();
}

void UIMicrophoneMain::Answered(const std::string& permission) {
    if (permission == MicrophonePermission::kRecordAudio) RequestDone();
}

void UIMicrophoneMain::RequestDone() {
    if (!MicrophonePermission::showed) return;
    MicrophonePermission::showed = false;
    Invoke("showAdvice", 0.1f);
}

void UIMicrophoneMain::showAdvice() {
    Log::Info("showAdvice");
    CheckGranted();  // refused, the button stays for another try
}

void UIMicrophoneMain::closeTuvikBalloon() {
    if (GameObject* block = blockScreen.get()) block->SetActive(false);
    if (GameObject* advice = adviceBalloon.get()) advice->SetActive(false);
}

void UIMicrophoneMain::showButton() {
    if (UIPositionTween* slide = buttonMicrophone.get()) slide->PlayTween(false);
}

void UIMicrophoneMain::hideButton() {
    if (UIPositionTween* slide = buttonMicrophone.get()) slide->ReverseTween(false);
}

void UIMicrophoneMain::checkButtonMicrophoneShow(Ref<TalkListen> listener, Ref<GameObject> _blockScreen) {
    talkListener = std::move(listener);
    blockScreen = std::move(_blockScreen);
    if (MicrophonePermission::IsPermitted(kMicrophone)) {
        StartListener();
        return;
    }
    Log::Info("SHOW BUTTON");
    showButton();
}

void UIMicrophoneMain::StartListener() {
    SPermanetVariables::isMicrophonePermitted = true;
    TalkListen* talk = talkListener.get();
    if (!talk || talk->enabled()) return;
    // The listener forgets, when it first runs, whether the character had asked it to listen; a
    // grant that comes while he waits for the child must still give listening.
    const bool wanted = talk->allowListen() && !talk->disabled();
    talk->SetEnabled(true);
    if (wanted) StartRoutine(KeepCharactersWish(talkListener));
}

Routine UIMicrophoneMain::KeepCharactersWish(Ref<TalkListen> talk) {
    co_await NextFrame{};  // the listener has first run by now
    if (TalkListen* t = talk.get()) t->EnableTalking();
}

}  // namespace tuvik
