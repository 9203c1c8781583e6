// The repeat's sound and cost: the speed the mixer plays a recording at when asked for pitch 1.4, how
// clean a 3 kHz tone comes out at that pitch, and what one engine frame of mixing costs with 1 and 8
// pitched voices, and the limiter's share of that frame (goal: the speed is the pitch; at least 90 dB
// clean; the limiter small against the mix).
//
// The measurements are the tests' own (tests/support/Spectrum.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/PeakLimiter.h"
#include "support/Spectrum.h"

namespace {
using namespace tuvik;

constexpr int kOutputRate = 44100;
constexpr int kRecordingRate = 11025;  // the listen-and-repeat cycle's recording
constexpr int kFrame = 1764;           // one engine frame at 25 fps
constexpr float kPitch = 1.4f;

std::shared_ptr<AudioClip> Tone(double hz, double seconds, float amplitude) {
    const int frames = static_cast<int>(seconds * kRecordingRate);
    auto clip = std::make_shared<AudioClip>("tone", frames, 1, kRecordingRate);
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] =
            amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * i / kRecordingRate));
    clip->SetData(samples, 0);
    return clip;
}

// The left channel of `frames` engine frames of one voice playing `clip` at kPitch, less the first
// frame (the start's ramp).
std::vector<float> Repeat(const std::shared_ptr<AudioClip>& clip, int frames) {
    AudioMixer mixer(kOutputRate);
    const AudioMixer::VoiceId voice = mixer.CreateVoice();
    mixer.SetClip(voice, clip);
    mixer.SetLoop(voice, true);
    mixer.SetPitch(voice, kPitch);
    mixer.Play(voice, 0);
    std::vector<float> left;
    for (int frame = 0; frame < frames; ++frame) {
        std::span<const float> out = mixer.Render(kFrame);
        if (frame == 0) continue;
        for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    }
    return left;
}

void BM_SpeedAtPitch1_4(benchmark::State& state) {
    double speed = 0;
    for (auto _ : state) {
        // 1 kHz for 4 s: whole periods, so the loop is seamless.
        speed = test::ZeroCrossingFrequency(Repeat(Tone(1000, 1.0, 0.5f), 101), kOutputRate) / 1000;
        benchmark::DoNotOptimize(speed);
    }
    state.counters["speed_ratio"] = speed;
    state.counters["speed_error_ppm"] = (speed - 1.4) * 1e6;
}
BENCHMARK(BM_SpeedAtPitch1_4)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CleanOn3kHz(benchmark::State& state) {
    double db = 0;
    for (auto _ : state) {
        const std::vector<float> left = Repeat(Tone(3000, 1.0, 0.5f), 25);
        db = test::ToneToRestDb(std::span(left).subspan(4410, 32768), kOutputRate, 3000.0 * kPitch);
        benchmark::DoNotOptimize(db);
    }
    state.counters["clean_dB"] = db;
}
BENCHMARK(BM_CleanOn3kHz)->Unit(benchmark::kMillisecond)->Iterations(1);

// One engine frame of mixing with N voices, each repeating a recording at its own pitch around 1.4.
void BM_RenderFrame(benchmark::State& state) {
    AudioMixer mixer(kOutputRate);
    const auto clip = Tone(220, 2.0, 0.1f);
    for (int i = 0; i < state.range(0); ++i) {
        const AudioMixer::VoiceId voice = mixer.CreateVoice();
        mixer.SetClip(voice, clip);
        mixer.SetLoop(voice, true);
        mixer.SetPitch(voice, kPitch + 0.05f * static_cast<float>(i));
        mixer.Play(voice, 0.1 * i);
    }
    mixer.Render(kFrame);
    for (auto _ : state) benchmark::DoNotOptimize(mixer.Render(kFrame).data());
    state.SetItemsProcessed(state.iterations() * state.range(0));  // voice-frames
}
BENCHMARK(BM_RenderFrame)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// The limiter's share of a frame: a mix within full scale (a plain delay) and one over it all the time
// (every sample through the gain envelope), one engine frame at a time through a second of a tone.
void BM_LimitFrame(benchmark::State& state) {
    constexpr std::size_t kFrames = 25;
    const float amplitude = static_cast<float>(state.range(0)) / 10;
    std::vector<float> tone(2 * kFrame * kFrames), mix;
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 220 * static_cast<double>(i / 2) / kOutputRate));
    PeakLimiter limiter(kOutputRate);
    std::size_t frame = kFrames;
    for (auto _ : state) {
        if (frame == kFrames) {  // limited in place: a fresh copy once a second
            state.PauseTiming();
            mix = tone;
            frame = 0;
            state.ResumeTiming();
        }
        limiter.Process(std::span(mix).subspan(2 * kFrame * frame++, 2 * kFrame));
        benchmark::DoNotOptimize(mix.data());
    }
}
BENCHMARK(BM_LimitFrame)->ArgName("tenthsOfFullScale")->Arg(5)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
