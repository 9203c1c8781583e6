// The main scene's load while the start-up scene plays, as the desktop runs it: the reading and
// decoding on the loader's worker, the objects made at activation, and every frame's time from the
// logo until the main scene is there, drawn offscreen at 720 x 1280 (goal: no frame over 40 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "app/AppSession.h"
#include "platform/audio/RoomCapture.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/core/SceneLoading.h"
#include "platform/render/RenderSystem.h"
#include "scenes/MainScene.h"

namespace {
using namespace tuvik;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The worker's part: models, controllers, pictures and notes read and decoded. The caches are
// emptied before each run, so that every run reads them afresh.
void MainScenePrepared(benchmark::State& state) {
    Log::Capture quiet;
    RegisterMainSceneBehaviours();
    for (auto _ : state) {
        state.PauseTiming();
        ProcessState::ResetAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(PrepareMainScene());
    }
    ProcessState::ResetAll();
}
BENCHMARK(MainScenePrepared)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The main thread's part at activation, from what the worker prepared.
void MainSceneBuilt(benchmark::State& state) {
    Log::Capture quiet;
    RegisterMainSceneBehaviours();
    const auto assets = PrepareMainScene();
    for (auto _ : state) {
        state.PauseTiming();
        ProcessState::ResetAll();
        {
            Engine engine;
            Scene& scene = engine.CreateScene("Main");
            state.ResumeTiming();
            BuildMainScene(scene, *assets);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    ProcessState::ResetAll();
}
BENCHMARK(MainSceneBuilt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The app from its launch, frames stepped one after another as fast as they come, the load in the
// background: the slowest frame, and how long the main scene took from the request to activation.
void FramesWhileTheMainSceneLoads(benchmark::State& state) {
    std::string error;
    auto window = SdlWindow::Open({.offscreen = true, .size = {720, 1280}}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    double slowest = 0, load = 0;
    int frames = 0;
    for (auto _ : state) {
        std::ostringstream sink;
        SessionOptions options;
        options.permission = "granted";
        options.deterministic = false;
        options.screenSize = {720, 1280};
        AppSession app(options, RoomCapture::NoMicrophone(25), sink);
        RenderSystem::Install(app.engine(), *window);
        Clock::time_point asked{};
        bool there = false;
        app.engine().sceneManager().SetObserver({.stateChanged =
                                                     [&](int index, SceneLoadState loaded) {
                                                         if (index != 1) return;
                                                         if (loaded == SceneLoadState::Loading) asked = Clock::now();
                                                         if (loaded == SceneLoadState::Activated) {
                                                             load = Seconds(Clock::now() - asked);
                                                             there = true;
                                                         }
                                                     },
                                                 .progressChanged = {}});
        for (frames = 0; !there && frames < 2000; ++frames) {
            const auto start = Clock::now();
            app.engine().Step();
            slowest = std::max(slowest, Seconds(Clock::now() - start));
        }
        app.Finish();
        if (!there) state.SkipWithError("the main scene never came");
    }
    state.counters["slowest_frame_ms"] = slowest * 1000;
    state.counters["main_scene_load_s"] = load;
    state.counters["frames"] = frames;
}
BENCHMARK(FramesWhileTheMainSceneLoads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
