/*
 * Records from a simulated room into clips and checks where each sample lands. The fixture writes
 * a three-second ramp as a WAV file and installs it as the engine's capture at 25 frames a second,
 * so every frame brings 441 samples at 11025 Hz. Tests start a recording through the engine's
 * Microphone, run frames to fill the clip, and turn clip samples back into room positions.
 */
#include "platform/audio/Microphone.h"

#include "platform/audio/AudioSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "support/AllocationCounter.h"
#include "support/Rooms.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

// Room sample i is i / 65536, so a recorded sample tells which room sample it was.
class MicrophoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<float> ramp(11025 * 3);
        for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i) / 65536.0f;
        // The file must exist before FromWav is called, since that throws when it cannot open the
        // file.
        test::WriteWav(dir / "ramp.wav", ramp, 11025);
        engine = std::make_unique<Engine>();
        AudioSystem::Install(*engine, RoomCapture::FromWav(dir / "ramp.wav", 25));
    }
    Microphone& mic() { return AudioSystem::Of(*engine).microphone(); }
    float Sample(const AudioClip& clip, int at) {
        // Reads a single sample through a span over v and undoes the scaling, so the result is the
        // room index itself.
        float v = 0;
        clip.GetData(std::span(&v, 1), at);
        return v * 65536.0f;
    }

    test::TempDir dir;
    std::unique_ptr<Engine> engine;
};

TEST_F(MicrophoneTest, ARecordingStartedInFrameNHoldsTheRoomFromFrameNOn) {
    engine->RunFrames(4);
    auto clip = mic().Start("", true, 1, 11025);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples(), 11025);
    EXPECT_EQ(clip->frequency(), 11025);
    EXPECT_TRUE(mic().IsRecording(""));
    EXPECT_EQ(mic().GetPosition(""), 0);
    engine->Step();
    EXPECT_EQ(mic().GetPosition(""), 441);
    EXPECT_EQ(Sample(*clip, 0), 3 * 441) << "frame 4 covers room time 0.12 s on";
    EXPECT_EQ(Sample(*clip, 440), 4 * 441 - 1);
}

TEST_F(MicrophoneTest, ALoopingRecordingWrapsAndOneThatDoesNotEndsWhenFull) {
    engine->Step();
    auto looping = mic().Start("", true, 1, 11025);  // in frame 1: the room from time 0 on
    engine->RunFrames(26);  // 26 × 441 = 11466 samples into a clip of 11025
    EXPECT_EQ(mic().GetPosition(""), 11466 - 11025);
    EXPECT_EQ(Sample(*looping, 0), 11025) << "the start of the clip holds the newest samples";

    // The looping recording was never ended, so this Start on the same device takes over from it.
    auto once = mic().Start("", false, 1, 11025);
    engine->RunFrames(26);
    EXPECT_FALSE(mic().IsRecording(""));
    EXPECT_EQ(mic().GetPosition(""), 0);
    // Started in frame 27, it covers room samples 11466 to 22490, still inside the ramp of 33075.
    EXPECT_GT(Sample(*once, 11024), 0) << "filled to the end, and kept";
}

TEST_F(MicrophoneTest, EndKeepsTheClipAndAnUnknownDeviceGetsNoClip) {
    Log::Capture log;
    engine->Step();
    auto clip = mic().Start("", true, 1, 11025);
    engine->RunFrames(3);
    mic().End("");
    engine->RunFrames(3);
    EXPECT_FALSE(mic().IsRecording(""));
    EXPECT_EQ(Sample(*clip, 2 * 441), 2 * 441) << "three frames recorded";
    // The room goes on rising here, so a zero can only mean that nothing more was written.
    EXPECT_EQ(Sample(*clip, 3 * 441), 0) << "nothing after the end";

    EXPECT_EQ(mic().Start("Some other microphone", true, 1, 11025), nullptr);
    // Counted before the next call, so exactly one line belongs to the unknown device.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(mic().Start("", true, 0, 11025), nullptr);
    EXPECT_TRUE(mic().Start(RoomCapture::kDeviceName, true, 1, 11025)) << "the default device by name";
}

TEST_F(MicrophoneTest, NoMicrophoneListsNoDeviceAndRecordsNothing) {
    Engine silent;
    auto& microphone = AudioSystem::Install(silent, RoomCapture::NoMicrophone(25)).microphone();
    EXPECT_TRUE(microphone.devices().empty());
    EXPECT_EQ(microphone.Start("", true, 60, 11025), nullptr);
    EXPECT_FALSE(microphone.IsRecording(""));
}

TEST_F(MicrophoneTest, AReadingOf128SamplesAllocatesNothing) {
    // Started before the first frame, so the first 441 samples are silence. After three frames the
    // position is 1323 and the window starts at 1194, past that silence.
    auto clip = mic().Start("", true, 60, 11025);
    engine->RunFrames(3);
    std::array<float, 128> window{};
    // Made after the clip and the window, so only the readings lie between it and the check.
    test::AllocationCounter counter;
    float peak = 0;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(mic().IsRecording(""));
        const int position = mic().GetPosition("");
        // The window covers position - 129 to position - 2, ending one sample short of the newest.
        ASSERT_TRUE(clip->GetData(window, position - 129));
        for (float s : window) peak = std::max(peak, s);
    }
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_GT(peak, 0);
}

}  // namespace
}  // namespace tuvik
