#include "platform/backends/sdl/DesktopAudio.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backends/sdl/AudioDevices.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"
#include "support/ScopedEnv.h"
#include "support/Spectrum.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

class DesktopAudioTest : public test::EngineTest {
protected:
    AudioSource& PlayTone() {
        auto& player = scene.CreateObject("player").AddComponent<AudioSource>();
        player.SetClip(test::ToneClip(1000, AudioSystem::kOutputRate, 1.0));
        player.loop = true;
        player.Play();
        return player;
    }

    test::TempDir dir;
    Log::Capture log;
};

TEST_F(DesktopAudioTest, TheRoomIsRecordedAndTheMixReachesTheSpeakers) {
    test::WriteRoom(dir / "room.raw", 4410);
    test::DiskMicrophone disk(dir / "room.raw");
    test::DiskSpeakers speakers(dir / "speakers.raw");
    AudioSystem& audio = AudioSystem::Install(engine, std::make_unique<SdlCapture>());
    ConnectSpeakers(audio);
    auto clip = audio.microphone().Start("", false, 2, 11025);
    ASSERT_NE(clip, nullptr);
    PlayTone();
    test::RunInRealTime(engine, 15);
    audio.SetOutput(nullptr);  // closes the speakers

    EXPECT_GE(audio.microphone().GetPosition(""), 4410);
    std::vector<float> recorded(4410);
    ASSERT_TRUE(clip->GetData(recorded, 0));
    for (std::size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(recorded[i], test::RoomSample(i)) << i;

    std::vector<float> played = speakers.Played();
    std::erase(played, 0.0f);
    ASSERT_GT(played.size(), 11025u);
    EXPECT_NEAR(test::DominantFrequency(played, AudioSystem::kOutputRate), 1000, 5);
    // A loaded machine may make a block late (an underrun line); nothing may fail.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

TEST_F(DesktopAudioTest, WithoutDevicesTheAppRunsSilentAndWithoutListeningSayingSoOnceForEach) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    AudioSystem& audio = AudioSystem::Install(engine, std::make_unique<SdlCapture>());
    ConnectSpeakers(audio);
    AudioSource& player = PlayTone();
    engine.RunFrames(10);
    EXPECT_TRUE(audio.microphone().devices().empty());
    EXPECT_THAT(log.texts(), ElementsAre(StartsWith("microphone: SDL audio is not available"),
                                         StartsWith("audio output: SDL audio is not available")));
    // Unheard, the frame goes on mixing: the player's time runs with the frames.
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.time(), 0.4, 1e-3);
}

}  // namespace
}  // namespace tuvik
