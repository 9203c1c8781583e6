#include "SoundManager/UISound.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SoundManager/SSoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Random.h"
#include "support/EngineFixture.h"
#include "support/SoundPlayers.h"

namespace tuvik::SoundManager {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    return std::make_shared<AudioClip>(name, static_cast<int>(std::lround(seconds * 44100)), 1, 44100);
}

class SoundComponentTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioSystem::Of(engine).SetPlayObserver([this](const AudioSource& source) {
            journal.Add(source.clip()->name() + "@" + std::to_string(engine.time().frameCount));
        });
    }
    SSoundManager& manager() { return SSoundManager::GetInstance(); }
    // a: 1 s, b: 0.5 s, c: 2 s.
    static SoundsData Table() {
        SoundsData data;
        data.sounds = {{"a", Clip("a", 1)}, {"b", Clip("b", 0.5f)}, {"c", Clip("c", 2)}};
        return data;
    }
    UISound& AddSound(std::function<void(UISound&)> settings) {
        return scene.CreateObject("Button").AddComponent<UISound>({.settings = [settings](UISound& s) {
            s.soundData = Table();
            settings(s);
        }});
    }
    std::vector<std::string>& played = journal.entries;  // "clip@frame" for every start
};

TEST_F(SoundComponentTest, UISoundPlaysTheTableEntryItsListNames) {
    manager().setVolumeFX(0.5f);
    UISound& sound = AddSound([](UISound& s) {
        s.soundIndex = {2, 0, 7};
        s.Volumen = 0.8f;
        s.PlayOnLoop = true;
    });
    sound.Play(0);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("c", "-", "-"));
    EXPECT_FLOAT_EQ(sound.AudioClipLength, 2);
    EXPECT_FLOAT_EQ(manager().effectPlayer(0)->volume, 0.4f) << "Volumen times the general effect volume";
    EXPECT_TRUE(manager().effectPlayer(0)->loop);

    sound.StopAll();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("-", "-", "-"));
    EXPECT_EQ(sound.AudioClipLength, 0);

    sound.Play(1);
    sound.Play(3);
    sound.Play(-1);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("a", "-", "-")) << "an index outside the list plays nothing";
    EXPECT_FLOAT_EQ(sound.AudioClipLength, 1) << "and leaves the length alone";
    sound.Play(2);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("a", "-", "-"));
    EXPECT_EQ(sound.AudioClipLength, 0) << "an entry beyond the table has no clip";
}

TEST_F(SoundComponentTest, PlayDrawsAnEntryFromTheProcessGenerator) {
    UISound& sound = AddSound([](UISound& s) { s.soundIndex = {0, 1, 2}; });
    Random::Seed(11);
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i) expected.push_back(std::string(1, "abc"[Random::Range(0, 3)]));
    Random::Seed(11);
    std::vector<std::string> drawn;
    for (int i = 0; i < 30; ++i) {
        sound.Play();
        drawn.push_back(test::PlayingEffects()[0]);
        sound.StopAll();
    }
    EXPECT_EQ(drawn, expected);
    for (const char* name : {"a", "b", "c"}) EXPECT_THAT(drawn, ::testing::Contains(name));

    UISound& empty = AddSound([](UISound&) {});
    empty.AudioClipLength = 3;
    empty.Play();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("-", "-", "-"));
    EXPECT_EQ(empty.AudioClipLength, 3) << "an empty list plays nothing and changes nothing";
}

TEST_F(SoundComponentTest, PlayOnStartPlaysAfterTheDelayThenEveryRepeatUntilStop) {
    UISound& sound = AddSound([](UISound& s) {
        s.soundIndex = {1};
        s.PlayOnStart = true;
        s.Delay = 1;
        s.Repeat = 5;
    });
    engine.RunFrames(276);  // Start runs at 0.04 s: plays at 1.04, 6.04 and 11.04 s
    EXPECT_THAT(played, ElementsAre("b@26", "b@151", "b@276"));
    sound.Stop();
    EXPECT_EQ(sound.AudioClipLength, 0);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("b", "-", "-")) << "Stop lets the sound already playing finish";
    engine.RunFrames(300);
    EXPECT_THAT(played, ElementsAre("b@26", "b@151", "b@276"));
}

TEST_F(SoundComponentTest, ARepeatThatIsNoFinitePositiveIntervalPlaysOnce) {
    for (float repeat : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        played.clear();
        AddSound([repeat](UISound& s) {
            s.soundIndex = {1};
            s.PlayOnStart = true;
            s.Repeat = repeat;
        });
        engine.RunFrames(100);
        EXPECT_EQ(played.size(), 1u) << "Repeat " << repeat;
    }
}

TEST_F(SoundComponentTest, UISoundRestartAddsAScheduleAndUITrSoundRestartReplacesIt) {
    UISound& sound = AddSound([](UISound& s) {
        s.soundIndex = {1};
        s.Repeat = 1;
    });
    sound.Restart();
    sound.Restart();
    engine.RunFrames(26);
    EXPECT_THAT(played, ElementsAre("b@1", "b@1", "b@25", "b@25"));
    sound.Stop();

    played.clear();
    auto& voice = scene.CreateObject("Voice").AddComponent<UITrSound>({.settings = [](UITrSound& s) {
        s.soundData.useLanguage = "en";
        s.soundData.voicesCollection = {{"en", {{"hi", Clip("hi", 0.5f)}}}};
        s.soundId = {"hi"};
        s.Repeat = 1;
    }});
    voice.Restart();
    voice.Restart();
    engine.RunFrames(26);
    EXPECT_THAT(played, ElementsAre("hi@27", "hi@51"));
}

TEST_F(SoundComponentTest, PlayOnDisablePlaysInTheNextFrameUnlessTheComponentIsDestroyed) {
    UISound& sound = AddSound([](UISound& s) {
        s.soundIndex = {0};
        s.PlayOnDisable = true;
    });
    engine.Step();
    sound.SetEnabled(false);
    EXPECT_THAT(played, IsEmpty());
    engine.Step();
    EXPECT_THAT(played, ElementsAre("a@2"));

    sound.SetEnabled(true);
    engine.Destroy(sound.gameObject());
    engine.RunFrames(3);
    EXPECT_THAT(played, ElementsAre("a@2"));
}

TEST_F(SoundComponentTest, UISoundStopOfAnEntryStopsOnlyItsClip) {
    UISound& sound = AddSound([](UISound& s) { s.soundIndex = {0, 2}; });
    sound.Play(0);
    sound.Play(1);
    sound.Stop(5);
    sound.Stop(-1);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("a", "c", "-"));
    EXPECT_FLOAT_EQ(sound.AudioClipLength, 2);
    sound.Stop(1);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("a", "-", "-"));
    EXPECT_EQ(sound.AudioClipLength, 0);
}

class UITrSoundTest : public SoundComponentTest {
protected:
    UITrSound& voice = scene.CreateObject("Voice").AddComponent<UITrSound>({.settings = [](UITrSound& s) {
        s.soundData.useLanguage = "en";
        s.soundData.voicesCollection = {{"es", {{"hello", Clip("hola", 1)}}},
                                        {"en", {{"hello", Clip("hello", 1)}, {"bye", Clip("bye", 0.5f)}}}};
        s.soundId = {"hello", "bye", "missing"};
    }});
};

TEST_F(UITrSoundTest, PlaysTheLineOfItsIdAndStopStopsTheLastOne) {
    voice.Play(1);
    voice.Play(0);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("bye", "hello", "-"));
    EXPECT_FLOAT_EQ(voice.AudioClipLength, 1);
    ASSERT_TRUE(voice.currentClip);
    EXPECT_EQ(voice.currentClip->name(), "hello");

    voice.Stop();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("bye", "-", "-")) << "only the line it last started";
    EXPECT_EQ(voice.AudioClipLength, 0);

    voice.Play(2);
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("bye", "-", "-")) << "an id the language lacks is silent";
    EXPECT_EQ(voice.AudioClipLength, 0);
    EXPECT_FALSE(voice.currentClip);
}

TEST_F(UITrSoundTest, StopAllTakesTheMusicWithItAndTheOthersStopOneKind) {
    const auto song = Clip("song", 3);
    manager().playMusic(song, true);
    voice.Play(0);
    voice.StopAllFx();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("-", "-", "-"));
    EXPECT_TRUE(manager().musicPlayer()->isPlaying());

    const int fade = test::MusicFadeFrames(engine);
    voice.Play(0);
    voice.StopMusic();
    engine.RunFrames(fade);
    EXPECT_FALSE(manager().musicPlayer()->isPlaying());
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("hello", "-", "-"));

    manager().playMusic(song, true);
    voice.StopAll();
    EXPECT_THAT(test::PlayingEffects(), ElementsAre("-", "-", "-"));
    engine.RunFrames(fade);
    EXPECT_FALSE(manager().musicPlayer()->isPlaying());
    EXPECT_EQ(voice.AudioClipLength, 0);
}

TEST_F(UITrSoundTest, PlayWithAnEmptyListDoesNothing) {
    voice.soundId.clear();
    voice.AudioClipLength = 2;
    voice.Play();
    EXPECT_THAT(played, IsEmpty());
    EXPECT_EQ(voice.AudioClipLength, 2);
}

}  // namespace
}  // namespace tuvik::SoundManager
