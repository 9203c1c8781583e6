#include "platform/backends/sdl/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backends/sdl/AudioDevices.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

using namespace std::chrono_literals;

class SdlAudioOutputTest : public test::EngineTest {
protected:
    test::TempDir dir;
    test::DiskSpeakers speakers{dir / "speakers.raw"};
    Log::Capture log;
};

// The device pulls small blocks while the frames run; a player's state reads as it would headless,
// and what it plays reaches the device whole, in the mixer's own samples.
TEST_F(SdlAudioOutputTest, TheDevicePullsTheMixInSmallBlocksAndPlayersReadAsTheyPlay) {
    AudioSystem& audio = AudioSystem::Of(engine);
    std::atomic<int> blocks{0};
    auto output = std::make_unique<SdlAudioOutput>(
        audio.mixer(), SdlAudioOutput::Options{.handed = [&](std::span<const float>, auto) { ++blocks; }});
    ASSERT_TRUE(output->isOpen());
    EXPECT_LE(output->periodSeconds(), 0.012);
    audio.SetOutput(std::move(output));
    EXPECT_TRUE(audio.mixer().pulled());
    int framesHeard = 0;  // by the frame's listener, which a pulled mix does not reach
    audio.SetListener([&](std::span<const float>) { ++framesHeard; });

    auto& player = scene.CreateObject("player").AddComponent<AudioSource>();
    player.SetClip(test::ToneClip(1000, AudioSystem::kOutputRate, 0.3));
    player.volume = 0.5f;
    player.Play();
    EXPECT_TRUE(player.isPlaying()) << "at once";
    test::RunInRealTime(engine, 5);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_GT(player.time(), 0.05f);
    test::RunInRealTime(engine, 15);  // 0.3 s of clip in 0.8 s
    EXPECT_FALSE(player.isPlaying()) << "played out";
    EXPECT_EQ(player.time(), 0.0f);
    EXPECT_GT(blocks.load(), 60);
    EXPECT_EQ(framesHeard, 0);
    audio.SetOutput(nullptr);
    EXPECT_FALSE(audio.mixer().pulled());
    engine.Step();
    EXPECT_EQ(framesHeard, 1) << "the frame mixes again";

    std::vector<float> played = speakers.Played();
    std::erase(played, 0.0f);
    // The clip's 0.3 s, give or take its fades, at half volume.
    EXPECT_NEAR(static_cast<double>(played.size()) / AudioSystem::kOutputRate, 0.3, 0.01);
    EXPECT_NEAR(*std::max_element(played.begin(), played.end()), 0.5f, 1e-3);
    EXPECT_TRUE(log.texts().empty());
}

// A block handed over late (here its hand-over held up on the audio thread) is an underrun, and the
// count is one line when the output closes.
TEST_F(SdlAudioOutputTest, ALateBlockIsAnUnderrunSummedInOneLineWhenTheOutputCloses) {
    AudioSystem& audio = AudioSystem::Of(engine);
    std::atomic<int> blocks{0};
    int underruns = 0;
    {
        SdlAudioOutput output(audio.mixer(), {.handed = [&](std::span<const float>, auto) {
                                  if (++blocks == 20) std::this_thread::sleep_for(40ms);
                              }});
        ASSERT_TRUE(output.isOpen());
        while (blocks.load() < 40) std::this_thread::sleep_for(5ms);
        underruns = output.underruns();
    }
    EXPECT_GE(underruns, 1);
    ASSERT_EQ(log.texts().size(), 1u);
    EXPECT_EQ(log.texts()[0], "audio output: underruns " + std::to_string(underruns));
}

}  // namespace
}  // namespace tuvik
