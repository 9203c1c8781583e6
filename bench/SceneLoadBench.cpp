// A scene's preparation runs on a worker while the desktop's frames go on: a frame should cost
// about the same while a heavy preparation runs as without one (the "worst_ms" counter is the
// slowest frame seen), and never wait for the worker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneLoading.h"

namespace {
using namespace tuvik;

// A little work in every frame, as the app's components do.
class Busy : public Component {
public:
    float value = 0;

protected:
    void Update() override {
        for (int i = 0; i < 100; ++i) value = std::sin(value + static_cast<float>(i));
    }
};

// Decodes until it is told to stop: samples made and filtered in blocks, as a clip or a picture is.
std::shared_ptr<const void> HeavyPreparation(const std::atomic<bool>& stop, const SceneRecipe::Progress& progress) {
    std::vector<float> block(1 << 16);
    double sum = 0;
    for (int round = 0; !stop.load(std::memory_order_relaxed); ++round) {
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = std::sin(static_cast<float>(i + round) * 0.01f);
        for (float v : block) sum += v * v;
        progress(static_cast<float>(round % 100) / 100.0f);
    }
    benchmark::DoNotOptimize(sum);
    return std::make_shared<const std::vector<float>>(std::move(block));
}

void RunFrames(benchmark::State& state, Engine& engine) {
    double worst = 0;
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        engine.Step();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count());
    }
    state.counters["worst_ms"] = worst;
}

void AddBusyScene(Engine& engine) {
    auto& scene = engine.CreateScene("start");
    for (int i = 0; i < 200; ++i) scene.CreateObject("busy").AddComponent<Busy>();
}

void FrameWithoutALoad(benchmark::State& state) {
    Engine engine({.deterministicLoads = false});
    AddBusyScene(engine);
    RunFrames(state, engine);
}
BENCHMARK(FrameWithoutALoad)->Unit(benchmark::kMicrosecond);

// The preparation runs until the frames have been measured.
void FrameWhileASceneIsPrepared(benchmark::State& state) {
    std::atomic<bool> stop = false;
    Engine engine({.deterministicLoads = false});
    AddBusyScene(engine);
    engine.sceneManager().SetBuildScenes(
        {{"main", [&](const SceneRecipe::Progress& progress) { return HeavyPreparation(stop, progress); }, {}}});
    auto load = engine.sceneManager().LoadSceneAsync(0);
    load->allowSceneActivation = false;
    RunFrames(state, engine);
    if (load->progress() >= 0.9f) state.SkipWithError("the preparation ended before the frames were measured");
    stop = true;
}
BENCHMARK(FrameWhileASceneIsPrepared)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
