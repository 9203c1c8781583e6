#pragma once
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

// Real audio devices for tests, with no sound hardware: OpenAL Soft's wave writer as the speakers
// and SDL's disk driver as the microphone. Both play in real time.
namespace tuvik::test {

// OpenAL Soft reads its drivers and configuration once per process, at its first call, so every
// test that opens an OpenAL device shares this one (get it before anything calls OpenAL): the wave
// writer at 44100 Hz, float stereo, writing into a folder of the process's own. While the folder is
// missing the device cannot be opened, which is how a test makes a machine without speakers.
class WaveDevice {
public:
    static WaveDevice& Get() {
        static WaveDevice device;
        return device;
    }

    void Plug() {
        Unplug();
        std::filesystem::create_directories(folder_);
    }
    void Unplug() { std::filesystem::remove_all(folder_); }
    // A device that opens but whose every write fails, as a sound card pulled out while it plays:
    // OpenAL Soft then reports the device disconnected.
    void PlugFailing() {
        Plug();
        std::filesystem::create_symlink("/dev/full", folder_ / "out.wav");
    }

    // The left channel of what the device played, once it has been closed.
    std::vector<float> Played() const {
        WavReader reader = WavReader::Open(folder_ / "out.wav");
        std::vector<float> frames(static_cast<std::size_t>(reader.format().frames) * 2);
        frames.resize(reader.Read(frames) * 2);
        std::vector<float> left(frames.size() / 2);
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = frames[2 * i];
        return left;
    }

private:
    WaveDevice() {
        std::ofstream(config_) << "[general]\nchannels = stereo\nsample-type = float32\nfrequency = 44100\n"
                                  "hrtf = false\n[wave]\nfile = "
                               << (folder_ / "out.wav").string() << "\n";
    }

    TempDir dir_;
    std::filesystem::path folder_ = dir_ / "device";
    std::filesystem::path config_ = dir_ / "alsoft.conf";
    ScopedEnv drivers_{"ALSOFT_DRIVERS", "wave"};
    ScopedEnv configFile_{"ALSOFT_CONF", config_.string()};
    ScopedEnv quiet_{"ALSOFT_LOGLEVEL", "0"};  // a test without a device means it
};

// The room the disk microphone hears: sample i (from 0) is (i + 1) / 65536, exact in a float and
// never silent, so a sample lost, repeated or out of place shows. Raw mono float, as SdlCapture opens
// the device.
inline float RoomSample(std::size_t i) { return static_cast<float>(i + 1) / 65536.0f; }

inline void WriteRoom(const std::filesystem::path& file, std::size_t samples) {
    std::vector<float> room(samples);
    for (std::size_t i = 0; i < samples; ++i) room[i] = RoomSample(i);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(room.data()),
               static_cast<std::streamsize>(room.size() * sizeof(float)));
}

// The disk driver as SDL's audio, reading the room from `file`.
struct DiskMicrophone {
    explicit DiskMicrophone(const std::filesystem::path& file) : input{"SDL_DISKAUDIOFILEIN", file.string()} {}
    ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv input;
};

// Steps the engine on a steady clock at its frame rate, as the desktop app's timer does.
inline void RunInRealTime(Engine& engine, int frames) {
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::duration<double> period(1.0 / engine.fps());
    for (int n = 1; n <= frames; ++n) {
        std::this_thread::sleep_until(start +
                                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(n * period));
        engine.Step();
    }
}

inline std::shared_ptr<AudioClip> ToneClip(double hz, int rate, double seconds) {
    const int frames = static_cast<int>(std::lround(seconds * rate));
    auto clip = std::make_shared<AudioClip>("tone", frames, 1, rate);
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / rate));
    clip->SetData(samples, 0);
    return clip;
}

}  // namespace tuvik::test
