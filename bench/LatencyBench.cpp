// From a key press to its note at the sound device, as the desktop runs: real SDL key events pushed
// from another thread through the window's Pump and the engine's frame, a player started by the
// key, and the device pulling the mix on its own thread. Measured per press: the press's push to the
// hand-over of the first block holding the note (goal: median <= 20 ms, worst <= 30 ms), plus the
// device's own period, reported apart. A second run counts underruns over a long window
// ($TUVIK_UNDERRUN_SECONDS, default 20; goal: none in 10 minutes). $TUVIK_BLOCK_FRAMES asks the
// device for another block size than the speakers' 256 frames.
//
// With no sound card and no display, SDL's disk driver writing to /dev/null paces the device in real
// time and the offscreen driver gives the window; both are chosen unless the environment says else.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/backends/sdl/SdlAudioOutput.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/InputSystem.h"

namespace {
using namespace tuvik;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Plays its note in the frame its key is pressed, as the piano's keys do.
class KeyNote : public Component {
public:
    AudioSource* note = nullptr;

protected:
    void Update() override {
        if (InputSystem::Of(engine()).GetKeyDown("space")) note->Play();
    }
};

std::shared_ptr<AudioClip> Constant(const std::string& name, double seconds, float level) {
    const int frames = static_cast<int>(seconds * AudioSystem::kOutputRate);
    auto clip = std::make_shared<AudioClip>(name, frames, 1, AudioSystem::kOutputRate);
    clip->SetData(std::vector<float>(static_cast<std::size_t>(frames), level), 0);
    return clip;
}

// The desktop's frame loop (src/app/DesktopApp.cpp) around a window and an engine, for `seconds`.
void RunFrames(SdlWindow& window, Engine& engine, double seconds) {
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / engine.fps()));
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto due = Clock::now();
    while (Clock::now() < end) {
        window.Pump(engine, {}, due, due - step);
        engine.Step();
        due = std::max(due + step, Clock::now());
    }
}

SdlAudioOutput::Options Speakers(SdlAudioOutput::Options options = {}) {
    if (const char* frames = std::getenv("TUVIK_BLOCK_FRAMES")) options.blockFrames = std::atoi(frames);
    return options;
}

struct Devices {
    Devices() {
        setenv("SDL_AUDIODRIVER", "disk", 0);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 0);
        std::string error;
        window = SdlWindow::Open({.offscreen = true, .size = {360, 640}}, error);
        if (!window) Log::Error("latency bench: " + error);
    }
    std::unique_ptr<SdlWindow> window;
};

void KeyToNote(benchmark::State& state) {
    Devices devices;
    if (!devices.window) {
        state.SkipWithError("no window");
        return;
    }
    Engine engine;
    AudioSystem& audio = AudioSystem::Of(engine);
    std::atomic<Clock::rep> pressed{0}, heard{0};  // the press's push, and its note's hand-over
    auto output = std::make_unique<SdlAudioOutput>(
        audio.mixer(), Speakers({.handed = [&](std::span<const float> block, Clock::time_point at) {
            if (pressed.load() == 0 || heard.load() != 0) return;
            if (std::any_of(block.begin(), block.end(), [](float s) { return s != 0; }))
                heard = at.time_since_epoch().count();
        }}));
    if (!output->isOpen()) {
        state.SkipWithError("no sound device");
        return;
    }
    const double period = output->periodSeconds();
    SdlAudioOutput& speakers = *output;
    audio.SetOutput(std::move(output));
    Scene& scene = engine.CreateScene("bench");
    auto& object = scene.CreateObject("piano key");
    auto& note = object.AddComponent<AudioSource>();
    note.SetClip(Constant("note", 0.05, 0.5f));
    object.AddComponent<KeyNote>().note = &note;
    RunFrames(*devices.window, engine, 0.5);

    std::vector<double> latencies;
    for (auto _ : state) {
        // Presses at random times against the frames, each after the last note has ended.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> gap(150, 260);
        for (int press = 0; press < 80; ++press) {
            std::thread presser([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
                heard = 0;
                SDL_Event event{};
                event.type = SDL_KEYDOWN;
                event.key.keysym.sym = SDLK_SPACE;
                event.key.keysym.scancode = SDL_SCANCODE_SPACE;
                pressed = Clock::now().time_since_epoch().count();
                SDL_PushEvent(&event);
            });
            RunFrames(*devices.window, engine, 0.32);
            presser.join();
            if (heard.load() != 0) latencies.push_back(Ms(Clock::duration(heard.load() - pressed.load())));
            pressed = 0;
        }
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.empty()) {
        state.SkipWithError("no note was heard");
        return;
    }
    state.counters["presses"] = static_cast<double>(latencies.size());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["worst_ms"] = latencies.back();
    state.counters["device_period_ms"] = period * 1000;
    state.counters["underruns"] = speakers.underruns();
}
BENCHMARK(KeyToNote)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The device pulling a busy mix (a looping tune, a resampled and pitched loop, notes on every key
// press) while the frames run, for the long window.
void UnderrunsOverALongRun(benchmark::State& state) {
    Devices devices;
    if (!devices.window) {
        state.SkipWithError("no window");
        return;
    }
    const char* seconds = std::getenv("TUVIK_UNDERRUN_SECONDS");
    const double window = seconds ? std::atof(seconds) : 20.0;
    Engine engine;
    AudioSystem& audio = AudioSystem::Of(engine);
    auto output = std::make_unique<SdlAudioOutput>(audio.mixer(), Speakers());
    if (!output->isOpen()) {
        state.SkipWithError("no sound device");
        return;
    }
    SdlAudioOutput& speakers = *output;
    const double period = output->periodSeconds();
    audio.SetOutput(std::move(output));
    Scene& scene = engine.CreateScene("bench");
    auto loop = [&](const char* name, std::shared_ptr<AudioClip> clip, float pitch) {
        auto& source = scene.CreateObject(name).AddComponent<AudioSource>();
        source.SetClip(std::move(clip));
        source.loop = true;
        source.volume = 0.2f;
        source.pitch = pitch;
        source.Play();
    };
    loop("tune", Constant("tune", 2.0, 0.3f), 1.0f);
    auto slow = std::make_shared<AudioClip>("slow", 22050, 1, 22050);
    slow->SetData(std::vector<float>(22050, 0.3f), 0);
    loop("pitched", slow, 1.3f);
    auto& key = scene.CreateObject("piano key");
    auto& note = key.AddComponent<AudioSource>();
    note.SetClip(Constant("note", 0.05, 0.3f));
    key.AddComponent<KeyNote>().note = &note;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread presser([&] {
            while (!done.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                SDL_Event event{};
                event.type = SDL_KEYDOWN;
                event.key.keysym.sym = SDLK_SPACE;
                SDL_PushEvent(&event);
            }
        });
        RunFrames(*devices.window, engine, window);
        done = true;
        presser.join();
    }
    state.counters["seconds"] = window;
    state.counters["device_period_ms"] = period * 1000;
    state.counters["underruns"] = speakers.underruns();
}
BENCHMARK(UnderrunsOverALongRun)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
