#include "SoundManager/SoundBank.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "SoundManager/SSoundManager.h"
#include "SoundManager/SoundStateMachine.h"
#include "SoundManager/UISound.h"
#include "ads/SAdsManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"
#include "support/SoundPlayers.h"

namespace tuvik::SoundManager {
namespace {
using ::testing::ElementsAre;

// A category whose entry n plays the clip "<name>-<n>" (entries 0..count-1), each 3 s long.
void Fill(UISound& sound, const std::string& name, int count, bool loop = false) {
    for (int i = 0; i < count; ++i) {
        const std::string clip = name + "-" + std::to_string(i);
        sound.soundData.sounds.push_back({clip, std::make_shared<AudioClip>(clip, 3 * 44100, 1, 44100)});
        sound.soundIndex.push_back(i);
    }
    sound.PlayOnLoop = loop;
}

class SoundBankTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterSoundBehaviours();
        auto& object = scene.CreateObject("SoundBank");
        auto add = [&](const char* name, int count, bool loop = false) {
            auto& sound = scene.CreateObject(name, &object).AddComponent<UISound>();
            Fill(sound, name, count, loop);
            return Ref<UISound>(sound);
        };
        Ref<UISound> ui = add("ui", 1), normal = add("normal", 11), inactive = add("inactive", 3),
                     dance = add("dance", 2, true), animals = add("animal", 12), result = add("result", 6),
                     enter = add("enter", 5), exit = add("exit", 5);
        bank = &object.AddComponent<SoundBank>({.settings = [&](SoundBank& b) {
            b.UI = ui, b.normal = normal, b.normalInactive = inactive, b.danceLoop = dance;
            b.animals = animals, b.animalsResult = result, b.instruments = enter, b.instrumentsExit = exit;
        }});
        AudioSystem::Of(engine).SetPlayObserver([this](const AudioSource& s) { played.push_back(s.clip()->name()); });
    }

    SoundBank* bank = nullptr;
    std::vector<std::string> played;
};

TEST_F(SoundBankTest, PlaysEachOperationsFixedEntry) {
    bank->HeadTouch(1);
    bank->ToeTouch(2);
    bank->HandTouch();
    SSoundManager::GetInstance().stopAllSFX();
    bank->Blink();
    bank->TorsoTouch(1);
    bank->PlayNormal(9);
    SSoundManager::GetInstance().stopAllSFX();
    bank->Inactivity(2);
    bank->AnimalPlay(11);
    bank->PlayEnterInstrument(4);
    SSoundManager::GetInstance().stopAllSFX();
    bank->PlayExitInstrument(0);
    bank->HeadTouch(2);  // a third head variant would be the hand's line
    EXPECT_THAT(played, ElementsAre("normal-6", "normal-4", "normal-7", "normal-8", "normal-1", "normal-9",
                                    "inactive-2", "animal-11", "enter-4", "exit-0", "normal-7"));
    EXPECT_EQ(SoundBank::instance.get(), bank);
}

TEST_F(SoundBankTest, AnimalResultsDrawOnlyTheirOwnLines) {
    std::set<std::string> success, fail;
    for (int i = 0; i < 60; ++i) {
        SSoundManager::GetInstance().stopAllSFX();
        bank->AnimalSuccess();
        success.insert(played.back());
        SSoundManager::GetInstance().stopAllSFX();
        bank->AnimalFail();
        fail.insert(played.back());
    }
    EXPECT_EQ(success, (std::set<std::string>{"result-0", "result-1", "result-2"}));
    EXPECT_EQ(fail, (std::set<std::string>{"result-3", "result-4", "result-5"}));
}

// The welcome's jingle plays out whole before his hello (entries 9 and 10, 3 s each here); a stop
// before the hello drops it too.
TEST_F(SoundBankTest, TheWelcomeSaysHelloWhenTheJingleEndsUnlessTheSoundsStopFirst) {
    engine.Step();
    bank->Welcome();
    EXPECT_THAT(played, ElementsAre("normal-9"));
    engine.RunFrames(static_cast<int>(2.9 * engine.fps()));
    EXPECT_THAT(played, ElementsAre("normal-9"));
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("normal-9", "-", "-"));
    engine.RunFrames(static_cast<int>(0.2 * engine.fps()));
    EXPECT_THAT(played, ElementsAre("normal-9", "normal-10"));

    played.clear();
    SSoundManager::GetInstance().stopAllSFX();
    bank->Welcome();
    bank->StopAllSounds();
    engine.RunFrames(4 * engine.fps());
    EXPECT_THAT(played, ElementsAre("normal-9"));
}

// A dance's music is the music player's, so that it cuts no line: a new dance replaces it, the
// effects play on beside it, and only leaving the dances (or a dance without music) stops it.
TEST_F(SoundBankTest, ADanceMusicReplacesTheOldOneOnTheMusicPlayerAndCutsNoEffect) {
    SSoundManager& manager = SSoundManager::GetInstance();
    bank->PlayExitInstrument(0);
    bank->DancePlayLoop(0);
    bank->HeadTouch(0);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("exit-0", "normal-5", "-"));
    EXPECT_EQ(manager.musicPlayer()->clip()->name(), "dance-0");
    bank->DancePlayLoop(1);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("exit-0", "normal-5", "-"));
    ASSERT_TRUE(manager.musicPlayer()->isPlaying());
    EXPECT_EQ(manager.musicPlayer()->clip()->name(), "dance-1");
    EXPECT_TRUE(manager.musicPlayer()->loop);
    bank->StopAllSounds();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("-", "-", "-"));
    EXPECT_TRUE(manager.musicPlayer()->isPlaying()) << "a mode change's silence is the effects'";
    const int fade = test::MusicFadeFrames(engine);
    bank->StopDanceLoop();
    engine.RunFrames(fade);
    EXPECT_FALSE(manager.musicPlayer()->isPlaying());
    bank->DancePlayLoop(0);
    bank->DancePlayLoop(2);
    engine.RunFrames(fade);
    EXPECT_FALSE(manager.musicPlayer()->isPlaying()) << "a dance without music leaves none of the last";
}

class SoundBankAds : public SoundBankTest {
protected:
    void SetUp() override {
        SoundBankTest::SetUp();
        ads = &engine.CreateScene("start").CreateObject("Ads").AddComponent<SAdsManager>();
        engine.Step();  // the bank first runs and subscribes
    }
    bool Muted() { return SSoundManager::GetInstance().musicPlayer()->mute; }
    SAdsManager* ads = nullptr;
};

TEST_F(SoundBankAds, MuteTheAppForExactlyTheAdsDuration) {
    SSoundManager::GetInstance().effectPlayer(1)->mute = true;  // muted by someone else before
    ads->m_InterstitialOpen.Raise();
    EXPECT_TRUE(Muted());
    EXPECT_FALSE(SSoundManager::GetInstance().effectPlayer(1)->mute) << "every player toggles";
    ads->m_InterstitialClose.Raise();
    EXPECT_FALSE(Muted());
    EXPECT_TRUE(SSoundManager::GetInstance().effectPlayer(1)->mute) << "as it was before";

    ads->m_VideoRewardOpen.Raise();
    EXPECT_TRUE(Muted()) << "an ad that only opens leaves the app muted until it closes";
    ads->m_VideoRewardOpen.Raise();
    EXPECT_TRUE(Muted()) << "an opening reported twice does not unmute";
    ads->m_VideoRewardClose.Raise();
    EXPECT_FALSE(Muted());
    ads->m_InterstitialClose.Raise();
    EXPECT_FALSE(Muted()) << "a close with no ad showing does not mute";
}

TEST_F(SoundBankAds, ADestroyedBankHearsNoMoreAds) {
    engine.Destroy(bank->gameObject());
    engine.Step();
    ads->m_InterstitialOpen.Raise();
    EXPECT_FALSE(Muted());
    EXPECT_EQ(ads->m_InterstitialOpen.ListenerCount(), 0);
}

TEST_F(SoundBankTest, WithoutAnAdManagerItSaysSoOnce) {
    Log::Capture log;
    engine.Step();
    EXPECT_EQ(log.Count("SoundBank: there is no ad manager; ads will not silence the app"), 1);
}

// A controller whose "Touch" state carries a SoundBankEvent; Go enters it, Back leaves it.
std::string EventController(int type, bool useEnter) {
    return R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "Back", "type": "trigger"},
                {"name": "HeadPlay", "type": "int", "default": 1}, {"name": "ToePlay", "type": "int", "default": 2},
                {"name": "TorsoPlay", "type": "int", "default": 1}, {"name": "Inactivity", "type": "int", "default": 2}],
      "layers": [{"name": "Base", "defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "idle", "length": 1, "transitions": [{"to": "Touch", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
        {"name": "Touch", "clip": "touch", "length": 1,
         "behaviours": [{"type": "SoundBankEvent", "settings": {"type": )" + std::to_string(type) +
           R"(, "useEnter": )" + (useEnter ? "true" : "false") + R"(}}],
         "transitions": [{"to": "Idle", "conditions": [{"parameter": "Back", "mode": "If"}]}]}]}]})";
}

TEST_F(SoundBankTest, AStateEventPlaysTheVariantTheStateMachineChoseOnEntryOrOnExit) {
    struct Case {
        int type;
        const char* line;
    };
    auto& animator = scene.CreateObject("Tuvik").AddComponent<Animator>();
    for (const Case c : {Case{0, "inactive-2"}, Case{1, "normal-6"}, Case{2, "normal-4"}, Case{3, "normal-1"},
                         Case{4, "normal-7"}, Case{5, "normal-8"}, Case{6, "normal-9"}}) {
        for (bool useEnter : {true, false}) {
            auto controller = test::LoadController(EventController(c.type, useEnter));
            ASSERT_TRUE(controller);
            animator.SetController(controller);
            engine.Step();
            SSoundManager::GetInstance().stopAllSFX();
            played.clear();
            animator.SetTrigger("Go");
            engine.Step();
            EXPECT_EQ(played, useEnter ? std::vector<std::string>{c.line} : std::vector<std::string>{})
                << c.type << " entered";
            played.clear();
            animator.SetTrigger("Back");
            engine.Step();
            const bool exitLine = !useEnter && c.type != SoundBankEvent::SBT_WELCOME;
            EXPECT_EQ(played, exitLine ? std::vector<std::string>{c.line} : std::vector<std::string>{})
                << c.type << " left";
        }
    }
}

}  // namespace
}  // namespace tuvik::SoundManager
