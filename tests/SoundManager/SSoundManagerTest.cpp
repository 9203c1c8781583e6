#include "SoundManager/SSoundManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"
#include "support/SoundPlayers.h"

namespace tuvik::SoundManager {
namespace {
using test::EngineTest;

std::shared_ptr<AudioClip> Clip(const std::string& name) {
    return std::make_shared<AudioClip>(name, 44100, 1, 44100);  // one second
}

class SoundManagerTest : public EngineTest {
protected:
    SSoundManager& manager() { return SSoundManager::GetInstance(); }
    int Fade() const { return test::MusicFadeFrames(engine); }
};

TEST_F(SoundManagerTest, IsCreatedOnceOnAnObjectThatSurvivesSceneLoads) {
    Log::Capture log;
    SSoundManager* first = &manager();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(&manager(), first);
    EXPECT_EQ(log.Count("SoundManager CREADO!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"), 1);
    EXPECT_EQ(std::string("SoundManager CREADO!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!").size(), 19u + 39u);
    GameObject& object = first->gameObject();
    EXPECT_EQ(object.name(), "SSoundManager");
    EXPECT_EQ(&object.scene(), &engine.persistentScene());
    EXPECT_TRUE(first->musicPlayer()->loop);
    EXPECT_FLOAT_EQ(first->musicPlayer()->volume, 1.0f);
    engine.UnloadScene(scene);
    engine.Step();
    EXPECT_EQ(&manager(), first);
    EXPECT_EQ(log.Count("SoundManager CREADO!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"), 1);
}

TEST_F(SoundManagerTest, AFourthEffectIsDroppedAndNoPlayingOneIsCut) {
    for (const char* name : {"a", "b", "c", "d"}) manager().playSoundFX(Clip(name), false, 1);
    EXPECT_THAT(test::PlayingEffects(), ::testing::ElementsAre("a", "b", "c"));
    EXPECT_FALSE(manager().musicPlayer()->isPlaying()) << "effects never play on the music player";
    manager().playSoundFX(nullptr, false, 1);
    EXPECT_THAT(test::PlayingEffects(), ::testing::ElementsAre("a", "b", "c"));
}

TEST_F(SoundManagerTest, StopSfxStopsTheLowestPlayerPlayingAClipOfThatName) {
    manager().playSoundFX(Clip("loop"), true, 1);
    manager().playSoundFX(Clip("same"), false, 1);
    manager().playSoundFX(Clip("same"), false, 1);
    engine.RunFrames(50);  // two seconds: only the looping one is still playing, and the others ended
    EXPECT_THAT(test::PlayingEffects(), ::testing::ElementsAre("loop", "-", "-"));
    manager().playSoundFX(Clip("same"), false, 1);
    manager().playSoundFX(Clip("same"), false, 1);
    manager().stopSFX(Clip("same"));  // another clip object of the same name
    EXPECT_THAT(test::PlayingEffects(), ::testing::ElementsAre("loop", "-", "same"));
    manager().stopSFX(Clip("loop"));
    EXPECT_THAT(test::PlayingEffects(), ::testing::ElementsAre("-", "-", "same"));
    manager().playSoundFX(Clip("loop"), true, 1);
    manager().StopAll();
    EXPECT_THAT(test::PlayingEffects(), ::testing::ElementsAre("-", "-", "-"));
}

TEST_F(SoundManagerTest, GeneralEffectVolumeMultipliesUntilItIsSetAgain) {
    manager().setVolumeFX(0.8f);
    manager().playSoundFX(Clip("a"), false, 0.5f);
    EXPECT_FLOAT_EQ(manager().effectPlayer(0)->volume, 0.4f);
    manager().setVolumeFX(0.5f);
    EXPECT_FLOAT_EQ(manager().effectPlayer(0)->volume, 0.5f) << "the player takes the volume itself";
    EXPECT_FLOAT_EQ(manager().GetFxVolume(), 0.5f);

    manager().playMusic(Clip("song"), true);
    engine.RunFrames(3);
    manager().setVolumeMusic(0.3f);
    EXPECT_FLOAT_EQ(manager().musicPlayer()->volume, 0.3f) << "a fade in gives way";
    engine.RunFrames(3);
    EXPECT_FLOAT_EQ(manager().musicPlayer()->volume, 0.3f);
    manager().playMusic(Clip("other"), false);
    engine.RunFrames(Fade());
    EXPECT_FLOAT_EQ(manager().musicPlayer()->volume, 0.3f) << "faded in to the music volume";
    EXPECT_FALSE(manager().musicPlayer()->loop);
    EXPECT_FLOAT_EQ(manager().GetMusicVolume(), 0.3f);
}

TEST_F(SoundManagerTest, MuteAllTogglesEveryPlayer) {
    manager().musicPlayer()->mute = true;
    manager().mute_all();
    EXPECT_FALSE(manager().musicPlayer()->mute);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(manager().effectPlayer(i)->mute);
    manager().mute_all();
    EXPECT_TRUE(manager().musicPlayer()->mute);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(manager().effectPlayer(i)->mute);
}

TEST_F(SoundManagerTest, MusicPausesResumesAndStopsAndIsLetGoWhenStopped) {
    std::weak_ptr<AudioClip> song = [&] {
        auto clip = Clip("song");
        manager().playMusic(clip, true);
        return clip;
    }();
    engine.RunFrames(5);
    manager().pauseMusic();
    EXPECT_FALSE(manager().musicPlayer()->isPlaying());
    manager().resumeMusic();
    EXPECT_TRUE(manager().musicPlayer()->isPlaying());
    manager().pauseMusic();
    manager().stopMusic();
    engine.RunFrames(2);  // the mixer lets it go once it has applied the stop
    EXPECT_TRUE(song.expired()) << "a paused music stops at once, and is not held";
}

// The music fades in as it starts and out as it stops, and is let go once silent; a music started
// while another fades out plays on at the full volume.
TEST_F(SoundManagerTest, MusicFadesInAndOutAndIsLetGoAtTheEndOfItsFadeOut) {
    AudioSource& player = *manager().musicPlayer();
    std::weak_ptr<AudioClip> song = [&] {
        auto clip = Clip("song");
        manager().playMusic(clip, true);
        return clip;
    }();
    engine.RunFrames(3);
    EXPECT_GT(player.volume, 0.0f);
    EXPECT_LT(player.volume, 1.0f) << "it fades in";
    engine.RunFrames(Fade());
    EXPECT_FLOAT_EQ(player.volume, 1.0f);
    manager().stopMusic();
    engine.RunFrames(3);
    ASSERT_TRUE(player.isPlaying());
    EXPECT_LT(player.volume, 1.0f) << "it fades out";
    const float fading = player.volume;
    manager().stopMusic();
    engine.RunFrames(1);
    EXPECT_LT(player.volume, fading) << "a second stop does not start it over";
    engine.RunFrames(Fade());
    EXPECT_FALSE(player.isPlaying());
    engine.RunFrames(2);
    EXPECT_TRUE(song.expired()) << "a stopped music is not held";

    const auto next = Clip("next");
    manager().playMusic(Clip("song"), true);
    engine.RunFrames(Fade());
    manager().stopMusic();
    engine.RunFrames(3);
    manager().playMusic(next, true);
    engine.RunFrames(2 * Fade());
    ASSERT_TRUE(player.isPlaying());
    EXPECT_EQ(player.clip(), next) << "the fade out's end lets go of nothing since";
    EXPECT_FLOAT_EQ(player.volume, 1.0f);
}

TEST(SoundManagerEngines, AFreshEngineAfterAResetGetsAFreshManager) {
    ProcessState::ResetAll();
    Log::Capture log;
    {
        Engine engine;
        SSoundManager::GetInstance().setVolumeFX(0.2f);
    }
    ProcessState::ResetAll();
    Engine engine;
    EXPECT_FLOAT_EQ(SSoundManager::GetInstance().GetFxVolume(), 1.0f);
    EXPECT_EQ(&SSoundManager::GetInstance().gameObject().scene(), &engine.persistentScene());
    EXPECT_EQ(log.Count("SoundManager CREADO!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"), 2);
    ProcessState::ResetAll();
}

}  // namespace
}  // namespace tuvik::SoundManager
