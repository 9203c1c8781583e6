/*
 * Plays a known clip through a whole engine and checks an AudioSource from both sides: the state
 * it reports and the sound a listener on the mix receives. The fixture reduces each mixed frame to
 * its peak, so a test gives commands, runs frames of 0.04 s and reads the newest entry of peaks.
 * Play, pause and stop show in the state at once, their sound only after a frame has run.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

// A one-second clip of a constant level at 11025 Hz, heard through the engine's mix.
class AudioSourceTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        clip = std::make_shared<AudioClip>("level", 11025, 1, 11025);
        std::vector<float> level(11025, 0.5f);
        clip->SetData(level, 0);
        AudioSystem::Of(engine).SetListener([this](std::span<const float> frame) {
            float peak = 0;
            for (float s : frame) peak = std::max(peak, std::abs(s));
            peaks.push_back(peak);
        });
        source.SetClip(clip);
    }

    std::shared_ptr<AudioClip> clip;
    // The scene belongs to the base fixture, so it exists before this initializer runs. The
    // observer test expects this object name in "player:level".
    AudioSource& source = scene.CreateObject("player").AddComponent<AudioSource>();
    std::vector<float> peaks;  // the loudest sample heard in each frame
};

TEST_F(AudioSourceTest, PlaysFromItsTimeAndEndsAtZero) {
    source.SetTime(0.5f);
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.5f, 1e-4);
    engine.RunFrames(5);
    EXPECT_NEAR(source.time(), 0.7f, 1e-3);
    // The clip runs out midway through the thirteenth frame, so the fifteenth, the last one heard,
    // is silent throughout.
    engine.RunFrames(10);  // 0.5 s of clip last 12.5 frames
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_NEAR(peaks[2], 0.5f, 1e-3);
    EXPECT_EQ(peaks.back(), 0.0f);
}

// The two expected entries come from the first Play and the one after Stop; UnPause resumes
// without counting as a start.
TEST_F(AudioSourceTest, ThePlayObserverIsToldOfEveryStartAndNothingElse) {
    std::vector<std::string> started;
    AudioSystem::Of(engine).SetPlayObserver([&](const AudioSource& player) {
        started.push_back(player.gameObject().name() + ":" + player.clip()->name());
    });
    source.Play();
    source.Pause();
    source.UnPause();
    source.Stop();
    source.Play();
    source.SetEnabled(false);
    source.Play();  // refused while disabled
    EXPECT_EQ(started, (std::vector<std::string>{"player:level", "player:level"}));
}

TEST_F(AudioSourceTest, PauseKeepsThePositionAndStopRewinds) {
    source.Play();
    engine.RunFrames(5);
    source.Pause();
    EXPECT_FALSE(source.isPlaying());
    // The time must stand still at 0.2 s over these frames, and the last of them is far enough
    // from the pause to be exactly 0.
    engine.RunFrames(5);
    EXPECT_NEAR(source.time(), 0.2f, 1e-3);
    EXPECT_EQ(peaks.back(), 0.0f) << "a paused player is silent";
    source.UnPause();
    engine.RunFrames(5);
    EXPECT_NEAR(source.time(), 0.4f, 1e-3);
    source.Stop();
    EXPECT_EQ(source.time(), 0.0f);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioSourceTest, SettingTheTimeWhilePlayingSeeks) {
    source.Play();
    engine.RunFrames(2);
    // Replaces the 0.08 s reached so far; one frame on from 0.9 gives 0.94.
    source.SetTime(0.9f);
    engine.RunFrames(1);
    EXPECT_NEAR(source.time(), 0.94f, 1e-3);
}

// Gain changes ramp over a few milliseconds, so a change is whole from the frame after.
TEST_F(AudioSourceTest, VolumeMuteAndPitchApplyFromTheNextMix) {
    source.volume = 0.5f;
    source.Play();
    engine.RunFrames(2);
    EXPECT_NEAR(peaks.back(), 0.25f, 1e-3);
    source.mute = true;
    engine.RunFrames(2);
    EXPECT_EQ(peaks.back(), 0.0f);
    source.mute = false;
    source.pitch = 2.0f;
    const float before = source.time();
    // One 0.04 s frame at double pitch uses up 0.08 s of clip.
    engine.Step();
    EXPECT_NEAR(source.time() - before, 0.08f, 1e-3);
}

TEST_F(AudioSourceTest, DisablingStopsAndANewClipStops) {
    source.Play();
    engine.Step();
    source.SetEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    source.SetEnabled(true);
    source.Play();
    engine.Step();
    source.SetClip(std::make_shared<AudioClip>("other", 100, 1, 11025));
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0.0f);
}

TEST_F(AudioSourceTest, WithoutAMixerTheListenerHearsSilenceOfTheRightLength) {
    // A separate engine, not the fixture's: 44100 / 25 = 1764 stereo frames make 3528 floats per
    // engine frame.
    Engine quiet;
    std::vector<std::size_t> sizes;
    AudioSystem::Of(quiet).SetListener([&](std::span<const float> frame) { sizes.push_back(frame.size()); });
    quiet.RunFrames(2);
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2 * 1764, 2 * 1764}));
}

}  // namespace
}  // namespace tuvik
