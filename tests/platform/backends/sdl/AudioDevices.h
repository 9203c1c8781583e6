#pragma once
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Engine.h"
#include "support/ScopedEnv.h"

// Real audio devices for tests, with no sound hardware: SDL's disk driver as the speakers (writing
// what it plays) and as the microphone (reading the room). Both run in real time.
namespace tuvik::test {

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

// The disk driver as SDL's audio, writing what the speakers play (raw float stereo) into `file`.
struct DiskSpeakers {
    explicit DiskSpeakers(std::filesystem::path file) : file(std::move(file)), output{"SDL_DISKAUDIOFILE", this->file.string()} {}

    // The left channel of what the device played, once it has been closed.
    std::vector<float> Played() const {
        std::ifstream in(file, std::ios::binary);
        std::vector<float> frame(2), left;
        while (in.read(reinterpret_cast<char*>(frame.data()), 2 * sizeof(float))) left.push_back(frame[0]);
        return left;
    }

    std::filesystem::path file;
    ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv output;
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
