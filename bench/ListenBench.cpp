// The cost of the listen-and-repeat loop: one engine frame of it, and the listen lab over ten
// minutes of room sound (goals: 850× real time writing the heard file, 2000× writing events only,
// peak memory under 64 MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/RoomCapture.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Engine.h"
#include "platform/core/ProcessState.h"
#include "startup/SPermanetVariables.h"
#include "voice/TalkListen.h"

namespace {
using namespace tuvik;

constexpr int kRoomRate = 44100;

// A room of `seconds`: a faint hiss, and every 12 s a 1.5 s voiced burst (a 220 Hz buzz with its
// harmonics), written a second at a time.
std::filesystem::path MakeRoom(double seconds) {
    auto path = std::filesystem::temp_directory_path() / ("tuvik-bench-room-" + std::to_string(int(seconds)) + ".wav");
    if (std::filesystem::exists(path)) return path;
    WavWriter writer(path, kRoomRate, 1);
    std::vector<float> second(kRoomRate);
    std::uint32_t noise = 1;
    for (int s = 0; s < static_cast<int>(seconds); ++s) {
        for (int i = 0; i < kRoomRate; ++i) {
            const double t = s + static_cast<double>(i) / kRoomRate;
            noise = noise * 1664525u + 1013904223u;
            float v = 0.002f * (static_cast<float>(noise >> 8) / 8388608.0f - 1.0f);
            if (std::fmod(t, 12.0) > 3.0 && std::fmod(t, 12.0) < 4.5)
                for (int h = 1; h <= 6; ++h) v += 0.25f / h * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * h * t));
            second[static_cast<std::size_t>(i)] = v;
        }
        writer.Write(second);
    }
    writer.Finish();
    return path;
}

void BM_ListenFrame(benchmark::State& state) {
    ProcessState::ResetAll();
    SPermanetVariables::isMicrophonePermitted = true;
    Engine engine;
    AudioSystem::Install(engine, RoomCapture::FromWav(MakeRoom(600), 25));
    auto& tuvik = engine.CreateScene("bench").CreateObject("Tuvik");
    tuvik.AddComponent<AudioSource>();
    auto& talk = tuvik.AddComponent<TalkListen>();
    engine.Step();
    talk.EnableTalking();
    engine.RunFrames(25);  // calibrated and recording
    for (auto _ : state) {
        engine.Step();
        if (!talk.allowListen()) talk.EnableTalking();  // keep the cycle going, as the character does
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListenFrame)->Unit(benchmark::kMicrosecond);

// Runs the tuvik-listen program over ten minutes of room, as a user would, measuring its wall
// time and its peak memory.
void BM_ListenLabTenMinutes(benchmark::State& state, bool writeHeard) {
    const auto room = MakeRoom(600);
    const auto events = std::filesystem::temp_directory_path() / "tuvik-bench-events.jsonl";
    const auto heard = std::filesystem::temp_directory_path() / "tuvik-bench-heard.wav";
    long peakKb = 0;
    for (auto _ : state) {
        std::vector<std::string> args{TUVIK_LISTEN_EXE, "--mic", room.string(), "--events", events.string()};
        if (writeHeard) args.insert(args.end(), {"--out", heard.string()});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("tuvik-listen failed");
        peakKb = std::max(peakKb, usage.ru_maxrss);
    }
    state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["x_realtime"] =
        benchmark::Counter(600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::filesystem::remove(events);
    std::filesystem::remove(heard);
}
BENCHMARK_CAPTURE(BM_ListenLabTenMinutes, events_only, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_ListenLabTenMinutes, with_heard_wav, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
