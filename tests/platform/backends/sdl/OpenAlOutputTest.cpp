#include "platform/backends/sdl/OpenAlOutput.h"

#include <AL/alc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backends/sdl/AudioDevices.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

constexpr int kFrame = 1764;  // one engine frame of output at 25 fps

class OpenAlOutputTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        device.Plug();
    }

    test::WaveDevice& device = test::WaveDevice::Get();
    Log::Capture log;
};

// Index of the first and one past the last sample louder than `floor`.
std::pair<std::size_t, std::size_t> Heard(std::span<const float> samples, float floor) {
    auto loud = [&](float s) { return std::abs(s) > floor; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    if (first >= last) return {0, 0};
    return {static_cast<std::size_t>(first - samples.begin()), static_cast<std::size_t>(last - samples.begin())};
}

TEST_F(OpenAlOutputTest, TheEngineMixArrivesAtTheDeviceWholeAndUnchanged) {
    auto output = std::make_unique<OpenAlOutput>();
    ASSERT_TRUE(output->isOpen());
    std::vector<float> mixed;  // the left channel the engine handed over
    AudioSystem& audio = AudioSystem::Of(engine);
    audio.SetListener([&](std::span<const float> mix) {
        for (std::size_t i = 0; i < mix.size(); i += 2) mixed.push_back(mix[i]);
        alcMakeContextCurrent(nullptr);  // as other OpenAL code on the thread may leave it
        output->Play(mix);
    });
    auto& player = scene.CreateObject("player").AddComponent<AudioSource>();
    player.SetClip(test::ToneClip(1000, AudioSystem::kOutputRate, 1.0));
    player.loop = true;
    player.volume = 0.5f;
    player.Play();
    test::RunInRealTime(engine, 25);
    player.Stop();
    test::RunInRealTime(engine, 3);  // the stop's fade
    EXPECT_EQ(output->underruns(), 0) << "a frame was later than the cushion";
    audio.SetListener({});
    output.reset();

    const std::vector<float> played = device.Played();
    const auto [sent, sentEnd] = Heard(mixed, 1e-3f);
    const auto [heard, heardEnd] = Heard(played, 1e-3f);
    ASSERT_EQ(heardEnd - heard, sentEnd - sent) << "audio was lost, repeated or a gap opened";
    // 16 bits on the way: within one step of the mix, sample for sample.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < sentEnd - sent; ++i)
        if (std::abs(played[heard + i] - mixed[sent + i]) > 1.5f / 32768) ++differ;
    EXPECT_EQ(differ, 0u);
}

TEST_F(OpenAlOutputTest, FramesFasterThanTheDevicePlaysDropTheOldestAudioAndKeepTheLatencyBounded) {
    auto output = std::make_unique<OpenAlOutput>();
    ASSERT_TRUE(output->isOpen());
    // Two seconds of frames at once; frame k (1..50) holds the level k / 100.
    constexpr double kBound = OpenAlOutput::kCushionSeconds + OpenAlOutput::kSlackSeconds + kFrame / 44100.0;
    std::vector<float> frame(2 * kFrame);
    for (int k = 1; k <= 50; ++k) {
        std::fill(frame.begin(), frame.end(), static_cast<float>(k) / 100);
        output->Play(frame);
        EXPECT_LE(output->queuedSeconds(), kBound + 1e-6) << "frame " << k;
    }
    EXPECT_GT(output->droppedSeconds(), 1.5);
    EXPECT_EQ(output->underruns(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // twice the bound
    output.reset();

    // What was heard, as frame numbers: in order, and ending with the newest frame, whole.
    std::vector<int> levels;
    for (float s : device.Played())
        if (s != 0) levels.push_back(static_cast<int>(std::lround(s * 100)));
    ASSERT_FALSE(levels.empty());
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.end()));
    EXPECT_EQ(levels.back(), 50);
    EXPECT_EQ(std::count(levels.begin(), levels.end(), 50), kFrame);
}

TEST_F(OpenAlOutputTest, WithoutADeviceItIsSilentAndSaysSoOnce) {
    device.Unplug();
    OpenAlOutput output;
    EXPECT_FALSE(output.isOpen());
    const std::vector<float> frame(2 * kFrame, 0.5f);
    for (int i = 0; i < 10; ++i) output.Play(frame);
    EXPECT_EQ(output.queuedSeconds(), 0);
    EXPECT_EQ(output.underruns(), 0);
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"audio output: cannot open the default sound device; the app runs silent"});
}

TEST_F(OpenAlOutputTest, ADeviceThatStopsWorkingIsClosedWithOneLineAndTheAppGoesOn) {
    device.PlugFailing();
    OpenAlOutput output;
    ASSERT_TRUE(output.isOpen());
    const std::vector<float> frame(2 * kFrame, 0.5f);
    for (int i = 0; i < 25 && output.isOpen(); ++i) {
        output.Play(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    EXPECT_FALSE(output.isOpen());
    for (int i = 0; i < 10; ++i) output.Play(frame);
    EXPECT_EQ(output.queuedSeconds(), 0);
    EXPECT_EQ(output.underruns(), 0) << "a dead device is not a late frame";
    EXPECT_EQ(log.texts(),
              std::vector<std::string>{"audio output: the sound device stopped working; the app runs silent"});
}

}  // namespace
}  // namespace tuvik
