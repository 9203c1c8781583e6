#include "platform/backends/sdl/SdlCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backends/sdl/AudioDevices.h"
#include "platform/core/Log.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace tuvik {
namespace {

using namespace std::chrono_literals;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::StartsWith;

constexpr int kRate = 11025;

class SdlCaptureTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::filesystem::path room = dir / "room.raw";
    Log::Capture log;
};

TEST_F(SdlCaptureTest, TheRoomArrivesInOrderAcrossReadsWithNothingLostOrRepeated) {
    constexpr std::size_t kRoom = 4410;  // 0.4 s, then the disk device gives silence
    test::WriteRoom(room, kRoom);
    test::DiskMicrophone disk(room);
    SdlCapture microphone;
    ASSERT_EQ(microphone.Devices().size(), 1u);
    ASSERT_TRUE(microphone.Open(kRate, 1));

    std::vector<float> heard;
    std::vector<float> read;
    read.reserve(8192);
    const float* storage = read.data();
    int readsWithSound = 0;
    const auto deadline = std::chrono::steady_clock::now() + 1500ms;
    for (int frame = 2; heard.size() < kRoom + 1024 && std::chrono::steady_clock::now() < deadline; ++frame) {
        std::this_thread::sleep_for(40ms);
        microphone.Read(frame, read);
        EXPECT_EQ(read.data(), storage) << "a warm buffer is reused";
        if (!read.empty() && read.front() != 0) ++readsWithSound;
        heard.insert(heard.end(), read.begin(), read.end());
    }
    microphone.Close();
    microphone.Read(100, read);
    EXPECT_TRUE(read.empty()) << "nothing after Close";

    ASSERT_GE(heard.size(), kRoom + 1024);
    EXPECT_GT(readsWithSound, 5) << "delivered as it was captured, not all at the end";
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < heard.size(); ++i)
        if (heard[i] != (i < kRoom ? test::RoomSample(i) : 0.0f)) ++wrong;
    EXPECT_EQ(wrong, 0u);
}

TEST_F(SdlCaptureTest, AnUnreadBacklogKeepsTheNewestSamples) {
    test::WriteRoom(room, 11025);
    test::DiskMicrophone disk(room);
    SdlCapture microphone(0.1);  // 1103 samples at 11025 Hz
    ASSERT_TRUE(microphone.Open(kRate, 1));
    std::this_thread::sleep_for(400ms);  // about 4400 samples captured
    std::vector<float> first, next;
    microphone.Read(2, first);
    std::this_thread::sleep_for(60ms);
    microphone.Read(3, next);
    ASSERT_EQ(first.size(), 1103u);
    ASSERT_FALSE(next.empty());
    const auto at = [](float sample) { return static_cast<long>(sample * 65536.0f) - 1; };  // room index
    EXPECT_GT(at(first.front()), 1103) << "the oldest samples went";
    for (std::size_t i = 1; i < first.size(); ++i) ASSERT_EQ(at(first[i]), at(first[i - 1]) + 1) << i;
    EXPECT_EQ(at(next.front()), at(first.back()) + 1) << "nothing lost after the drop";
}

// Machines without a microphone: each fails cleanly, with one line however often it is asked.
struct NoMicrophone {
    const char* name;
    const char* driver;
    std::optional<std::string> alsaConfig;  // relative to the test's folder
    bool listed;
    std::string reason;
};

class SdlCaptureWithoutMicrophoneTest : public SdlCaptureTest, public ::testing::WithParamInterface<NoMicrophone> {};

TEST_P(SdlCaptureWithoutMicrophoneTest, FailsCleanlyAndSaysSoOnce) {
    const NoMicrophone& machine = GetParam();
    test::ScopedEnv driver("SDL_AUDIODRIVER", machine.driver);
    test::ScopedEnv input("SDL_DISKAUDIOFILEIN", (dir / "missing.raw").string());
    std::optional<test::ScopedEnv> alsa;
    if (machine.alsaConfig) {
        std::ofstream(dir / *machine.alsaConfig);  // an ALSA that knows no device at all
        alsa.emplace("ALSA_CONFIG_PATH", (dir / *machine.alsaConfig).string());
    }
    SdlCapture microphone;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(microphone.Devices().empty(), !machine.listed);
        EXPECT_FALSE(microphone.Open(kRate, 1));
        std::vector<float> read{1.0f};
        microphone.Read(2, read);
        EXPECT_TRUE(read.empty());
    }
    EXPECT_THAT(log.texts(), ElementsAre(AllOf(StartsWith("microphone: " + machine.reason),
                                               EndsWith("; the app runs without listening"))));
}

INSTANTIATE_TEST_SUITE_P(
    Machines, SdlCaptureWithoutMicrophoneTest,
    ::testing::Values(
        NoMicrophone{"NoAudioDriver", "no-such-driver", std::nullopt, false, "SDL audio is not available ("},
        NoMicrophone{"NoCaptureDevice", "alsa", "empty-alsa.conf", false, "no capture device"},
        NoMicrophone{"DeviceCannotOpen", "disk", std::nullopt, true, "cannot open the default capture device ("}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tuvik
