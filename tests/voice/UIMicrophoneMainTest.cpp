// The main screen's microphone button: asking again, and switching listening on once the
// permission is there.
#include "voice/UIMicrophoneMain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Log.h"
#include "platform/permissions/ScriptedPermissions.h"
#include "platform/ui/RectTransform.h"
#include "startup/SPermanetVariables.h"
#include "support/EngineFixture.h"
#include "tweens/UIPositionTween.h"
#include "voice/MicrophonePermission.h"
#include "voice/TalkListen.h"

namespace tuvik {
namespace {
using ::testing::Contains;
using ::testing::ElementsAre;

class MicrophoneButton : public test::EngineTest {
protected:
    void Open(PermissionMode mode) {
        AudioSystem::Install(engine, RoomCapture::Silence(engine.fps()));
        permissions = &static_cast<ScriptedPermissions&>(
            Permissions::Install(engine, std::make_unique<ScriptedPermissions>(mode)));
        permissions->SetObserver([this](const std::string&, const std::string& what) { asked.push_back(what); });
        auto& tuvik = scene.CreateObject("Tuvik");
        tuvik.AddComponent<AudioSource>();
        talk = &tuvik.AddComponent<TalkListen>({.settings = {}, .enabled = false});
        auto& button = scene.CreateObject("Microphone");
        button.AddComponent<RectTransform>();
        slide = &button.AddComponent<UIPositionTween>({.settings = [](UIPositionTween& t) {
            t.From = {-80, 0};
            t.To = {50, 0};
            t.Duration = 0.2f;
        }});
        microphone = &scene.CreateObject("MicrophoneMain").AddComponent<UIMicrophoneMain>(
            {.settings = [&](UIMicrophoneMain& m) { m.buttonMicrophone = Ref<UIPositionTween>(*slide); }});
        engine.Step();
        microphone->checkButtonMicrophoneShow(Ref<TalkListen>(*talk), {});
        engine.Step();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> seen;
        for (const auto& line : logs.lines()) seen.push_back(line.text);
        return seen;
    }

    Log::Capture logs;
    ScriptedPermissions* permissions = nullptr;
    TalkListen* talk = nullptr;
    UIPositionTween* slide = nullptr;
    UIMicrophoneMain* microphone = nullptr;
    std::vector<std::string> asked;
};

TEST_F(MicrophoneButton, WithoutThePermissionTheButtonComesAndTheListenerStaysOff) {
    Open(PermissionMode::AskDeny);
    EXPECT_THAT(Lines(), Contains("SHOW BUTTON"));
    EXPECT_TRUE(slide->Played);
    EXPECT_FALSE(talk->enabled());
    EXPECT_TRUE(asked.empty()) << "nothing is asked before the child presses";
}

TEST_F(MicrophoneButton, WithThePermissionTheListenerIsOnAndNoButtonComes) {
    Open(PermissionMode::Granted);
    EXPECT_TRUE(talk->enabled());
    EXPECT_TRUE(SPermanetVariables::isMicrophonePermitted);
    EXPECT_FALSE(slide->Played);
}

TEST_F(MicrophoneButton, RefusedAgainTheButtonStaysAndALaterPressAsksAgain) {
    Open(PermissionMode::AskDeny);
    microphone->showRequestPermission();
    engine.RunFrames(40);  // the dialog, its answer and the advice 0.1 s after the focus comes back
    EXPECT_THAT(Lines(), Contains("showAdvice"));
    EXPECT_THAT(Lines(), Contains("IsPermitted false"));
    EXPECT_TRUE(slide->Played) << "the button stays for another try";
    EXPECT_FALSE(talk->enabled());
    EXPECT_FALSE(MicrophonePermission::showed);
    microphone->showRequestPermission();
    engine.RunFrames(40);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "asked"), 2);
}

TEST_F(MicrophoneButton, AGrantFromTheButtonStartsListeningWhenTheCharacterWaitsForTheChild) {
    Open(PermissionMode::AskAllow);
    talk->EnableTalking();  // the character is idle at home and wants to listen
    microphone->showRequestPermission();
    engine.RunFrames(40);
    EXPECT_TRUE(talk->isActiveAndEnabled());
    EXPECT_TRUE(SPermanetVariables::isMicrophonePermitted);
    EXPECT_FALSE(slide->Played) << "the button slides away";
    EXPECT_TRUE(talk->allowListen()) << "it listens, although it forgot the wish when it first ran";
    EXPECT_FALSE(talk->disabled());
}

TEST_F(MicrophoneButton, AGrantWhileTheCharacterIsBusyLeavesListeningToHim) {
    Open(PermissionMode::AskAllow);
    talk->DisableTalking();  // a reaction runs
    microphone->showRequestPermission();
    engine.RunFrames(40);
    EXPECT_TRUE(talk->isActiveAndEnabled());
    EXPECT_FALSE(talk->allowListen());
}

TEST_F(MicrophoneButton, APressOnceGrantedAsksNothingAndTheButtonGoes) {
    Open(PermissionMode::AskAllow);
    microphone->showRequestPermission();
    engine.RunFrames(40);
    ASSERT_TRUE(talk->enabled());
    slide->PlayTween(false);  // shown again by hand
    microphone->showRequestPermission();
    EXPECT_THAT(Lines(), Contains("IsPermitted true"));
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "asked"), 1);
    EXPECT_FALSE(slide->Played);
}

}  // namespace
}  // namespace tuvik
