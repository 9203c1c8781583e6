#include "SoundManager/SoundStateMachine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "SoundManager/ClipStore.h"
#include "SoundManager/SSoundManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "support/EngineFixture.h"
#include "support/SoundPlayers.h"

namespace tuvik::SoundManager {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

void AddClip(const std::string& name, float seconds) {
    ClipStore::Register(name, std::make_shared<AudioClip>(name, static_cast<int>(std::lround(seconds * 44100)), 1, 44100));
}

// "Dance" (2 s unless told, looping) carries the behaviour under test; Leave goes to "Rest".
std::string Controller(const std::string& type, const std::string& settings, const std::string& length = "2") {
    return R"({"parameters": [{"name": "Leave", "type": "trigger"}],
      "layers": [{"name": "Base", "defaultState": "Dance", "states": [
        {"name": "Dance", "clip": "dance", "length": )" + length + R"(, "loop": true,
         "behaviours": [{"type": ")" + type + R"(", "settings": )" + settings + R"(}],
         "transitions": [{"to": "Rest", "conditions": [{"parameter": "Leave", "mode": "If"}]}]},
        {"name": "Rest", "clip": "rest", "length": 1}]}]})";
}

class SoundStateMachineTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterSoundBehaviours();
        AddClip("clips/drum", 3);
        AddClip("clips/bell", 3);
        AddClip("clips/hello", 3);
        Assets::Register("sounds/dance", R"({"sounds": [{"audio": "clips/drum"}, {"audio": "clips/bell"}]})");
        Assets::Register("voices/dance", R"({"useLanguage": "en", "voicesCollection": [
            {"languageId": "en", "narrations": [{"stringId": "hello", "voice": "clips/hello"}]}]})");
        AudioSystem::Of(engine).SetPlayObserver([this](const AudioSource& source) {
            journal.Add(source.clip()->name() + "@" + std::to_string(engine.time().frameCount));
        });
    }
    void Run(const std::string& type, const std::string& settings, const std::string& length = "2") {
        auto controller = test::LoadController(Controller(type, settings, length));
        ASSERT_TRUE(controller);
        animator.SetController(controller);
    }
    Animator& animator = scene.CreateObject("Tuvik").AddComponent<Animator>();
    std::vector<std::string>& played = journal.entries;  // "clip@frame" for every start
};

TEST_F(SoundStateMachineTest, ASoundOnEntryPlaysWhenTheStateIsEnteredWithItsLoopFlagAtFullVolume) {
    SSoundManager::GetInstance().setVolumeFX(0.5f);
    Run("SoundStateMachine", R"({"soundData": "sounds/dance", "sound": "1", "loop": true})");
    engine.Step();
    EXPECT_THAT(played, ElementsAre("clips/bell@1"));
    AudioSource* player = SSoundManager::GetInstance().effectPlayer(0);
    EXPECT_TRUE(player->loop);
    EXPECT_FLOAT_EQ(player->volume, 0.5f) << "volume 1 times the general effect volume";
    EXPECT_TRUE(animator.GetBehaviour<SoundStateMachine>()->isSoundLaunched);
}

TEST_F(SoundStateMachineTest, ADelayedSoundStartsAtItsTimeIntoTheState) {
    struct Case {
        const char* length;
        const char* timeToStart;
        float normalized;
        int frame;  // the state is entered in frame 1, and runs 0.04 s in each later one
    };
    // 0.36 s of 1.1 s is reached on a frame boundary (after nine steps), which float rounding of
    // the normalized time must not push a frame later.
    for (const Case& c : {Case{"2", "0.5", 0.25f, 14}, Case{"1.1", "0.36", 0.36f / 1.1f, 10}}) {
        SSoundManager::GetInstance().stopAllSFX();
        played.clear();
        Run("SoundStateMachine", std::string(R"({"soundData": "sounds/dance", "sound": "0", "timeToStart": )") + c.timeToStart + "}",
            c.length);
        const int start = engine.time().frameCount;
        engine.RunFrames(c.frame - 1);
        EXPECT_THAT(played, IsEmpty()) << c.timeToStart;
        EXPECT_FLOAT_EQ(animator.GetBehaviour<SoundStateMachine>()->timeToStartNormalize, c.normalized);
        engine.Step();
        EXPECT_THAT(played, ElementsAre("clips/drum@" + std::to_string(start + c.frame))) << c.timeToStart;
    }
}

TEST_F(SoundStateMachineTest, ADelayedSoundStartsOncePerVisit) {
    Run("SoundStateMachine", R"({"soundData": "sounds/dance", "sound": "0", "timeToStart": 0.5})");
    engine.RunFrames(14);
    EXPECT_THAT(played, ElementsAre("clips/drum@14"));
    engine.RunFrames(150);  // three more passes of the looping state
    EXPECT_THAT(played, ElementsAre("clips/drum@14"));

    animator.SetTrigger("Leave");
    engine.Step();
    animator.Play("Dance", 0, 0);
    engine.RunFrames(14);
    EXPECT_THAT(played, ElementsAre("clips/drum@14", "clips/drum@179")) << "a new visit starts it again";
}

TEST_F(SoundStateMachineTest, LeavingTheStateStopsItsSoundWhenStopSoundOrLoopIsSet) {
    struct Case {
        const char* settings;
        bool stopped;
    };
    for (const Case& c : {Case{R"("stopSound": true, "loop": false)", true}, Case{R"("stopSound": false, "loop": true)", true},
                          Case{R"("stopSound": false, "loop": false)", false}}) {
        SSoundManager::GetInstance().stopAllSFX();
        Run("SoundStateMachine", std::string(R"({"soundData": "sounds/dance", "sound": "0", )") + c.settings + "}");
        engine.Step();
        SSoundManager::GetInstance().playSoundFX(std::make_shared<AudioClip>("other", 44100, 1, 44100), false, 1);
        animator.SetTrigger("Leave");
        engine.Step();
        EXPECT_THAT(test::PlayingEffects(), ElementsAre(c.stopped ? "-" : "clips/drum", "other", "-")) << c.settings;
    }
}

TEST_F(SoundStateMachineTest, LeavingBeforeTheSoundStartedStopsNothing) {
    Run("SoundStateMachine", R"({"soundData": "sounds/dance", "sound": "0", "timeToStart": 1})");
    engine.Step();
    SSoundManager::GetInstance().playSoundFX(ClipStore::Get("clips/drum"), false, 1);  // someone else's drum
    animator.SetTrigger("Leave");
    engine.Step();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("clips/drum", "-", "-"));
}

TEST_F(SoundStateMachineTest, EntriesAreDrawnAtRandomAndAnEmptyListPlaysNothing) {
    Random::Seed(3);
    std::vector<std::string> expected;
    for (int visit = 0; visit < 12; ++visit) expected.push_back(Random::Range(0, 2) == 0 ? "clips/drum" : "clips/bell");
    Random::Seed(3);
    Run("SoundStateMachine", R"({"soundData": "sounds/dance", "sound": "0, 1"})");
    std::vector<std::string> drawn;
    for (int visit = 0; visit < 12; ++visit) {
        animator.Play("Dance", 0, 0);
        engine.Step();
        drawn.push_back(test::PlayingEffects()[0]);
        SSoundManager::GetInstance().stopAllSFX();
    }
    EXPECT_EQ(drawn, expected);

    played.clear();
    Run("SoundStateMachine", R"({"sound": "", "loop": true})");
    engine.RunFrames(3);
    animator.SetTrigger("Leave");
    engine.Step();
    EXPECT_THAT(played, IsEmpty());
}

TEST_F(SoundStateMachineTest, TheVoiceVariantPlaysTheLineOfAnId) {
    Run("TrSoundStateMachine", R"({"soundData": "voices/dance", "sound": "hello"})");
    engine.Step();
    EXPECT_THAT(played, ElementsAre("clips/hello@1"));
    animator.SetTrigger("Leave");
    engine.Step();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("-", "-", "-"));
}

TEST_F(SoundStateMachineTest, AMissingTableIsOneErrorLineAndSilence) {
    Log::Capture log;
    Run("SoundStateMachine", R"({"soundData": "sounds/gone", "sound": "0"})");
    for (int visit = 0; visit < 3; ++visit) {
        animator.Play("Dance", 0, 0);
        engine.Step();
    }
    EXPECT_THAT(played, IsEmpty());
    std::vector<std::string> errors;
    for (const LogLine& line : log.lines())
        if (line.level == LogLevel::Error) errors.push_back(line.text);
    EXPECT_THAT(errors, ElementsAre("cannot load sound table \"sounds/gone\": there is no such asset"));
}

TEST(SoundStateMachineSettings, AreCheckedWhenTheControllerLoads) {
    RegisterSoundBehaviours();
    struct Case {
        const char* type;
        const char* settings;
        const char* error;
    };
    for (const Case& c : {
             Case{"SoundStateMachine", R"({"soundData": "s", "sound": "0,,1"})", R"(sound "0,,1": entry 2 is empty)"},
             Case{"SoundStateMachine", R"({"soundData": "s", "sound": "0,"})", R"(sound "0,": entry 2 is empty)"},
             Case{"SoundStateMachine", R"({"soundData": "s", "sound": "0, one"})", R"(sound "0, one": "one" is not a whole number)"},
             Case{"SoundStateMachine", R"({"soundData": "s", "sound": "1.5"})", R"("1.5" is not a whole number)"},
             Case{"TrSoundStateMachine", R"({"sound": "hello"})", "soundData names no table for the sounds listed"},
         }) {
        // A list the player cannot read leaves the player out, and the rest of the dance loads.
        Log::Capture log;
        auto loaded = AnimatorController::FromJson(Controller(c.type, c.settings), "dance");
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        ASSERT_EQ(log.lines().size(), 1u) << c.settings;
        EXPECT_THAT(log.texts()[0], HasSubstr(c.error));
        EXPECT_TRUE(loaded.value()->layers()[0].states[0].behaviours.empty());
    }
    auto mistyped = AnimatorController::FromJson(Controller("SoundStateMachine", R"({"sound": [0, 1]})"), "dance");
    ASSERT_FALSE(mistyped.ok()) << "a setting of the wrong type is refused with the controller";
    EXPECT_THAT(mistyped.error(), HasSubstr("sound"));
    for (const char* settings : {R"({"soundData": "s", "sound": " 0 , -2,7 "})", R"({"sound": "  "})", "{}"})
        EXPECT_TRUE(AnimatorController::FromJson(Controller("SoundStateMachine", settings), "dance").ok()) << settings;
}

}  // namespace
}  // namespace tuvik::SoundManager
