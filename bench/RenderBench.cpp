// The home scene drawn at 720 x 1280 through SDL's offscreen driver on Mesa's software rasteriser,
// as the desktop app draws it (goals: at most 8 ms a frame; under 150 MB resident), and the app's
// launch, from starting the executable to the logo's first frame drawn and written (goal: at most
// 0.3 s). A frame's CPU time is the whole process's, the rasteriser's threads with the app's: run
// with `LP_NUM_THREADS=2 taskset -c 0,1` for a two-core laptop. `full:1` smooths the edges with the
// whole filter, as on a GPU, instead of the short taps the software rasteriser gets.
#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AppSession.h"
#include "mainscreen/CheckParental.h"
#include "platform/core/GameObject.h"
#include "tweens/UIPositionTween.h"
#include "platform/audio/RoomCapture.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderer.h"

extern char** environ;

namespace {
using namespace tuvik;

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Each frame waited for (`finish`), or frames sent one after the other as the app's loop sends them,
// the rasteriser finishing one while the next is set up, and waited for once at the end. With
// `panels`, every panel of the main screen is slid in at once and the gate's popup open over them:
// the most the interface ever draws.
void Drawn(benchmark::State& state, bool panels) {
    const bool finish = state.range(0) != 0;
    const bool full = state.range(1) != 0;
    std::string error;
    auto window = SdlWindow::Open({.offscreen = true, .size = {720, 1280}}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::ostringstream sink;
    SessionOptions options;
    options.permission = "granted";
    options.startAtMain = true;
    options.screenSize = {720, 1280};
    AppSession app(options, RoomCapture::NoMicrophone(25), sink);
    RenderSystem& render = RenderSystem::Install(app.engine(), *window);
    if (full) render.renderer().SetEdgeSmoothing(EdgeSmoothing::Full);
    app.engine().RunFrames(100);  // past the welcome
    if (panels) {
        app.engine().ForEachObject([](GameObject& object) {
            if (auto* slide = object.GetComponent<UIPositionTween>()) slide->PlayTween(true);
            if (auto* gate = object.GetComponent<CheckParental>()) gate->show();
        });
        app.engine().RunFrames(25);
    }
    for (auto _ : state) {
        app.engine().Step();
        if (finish) glFinish();  // the frame's pixels are all there
    }
    glFinish();
    state.counters["resident_MB"] = ResidentMegabytes();
    app.Finish();
}
void HomeSceneDrawn(benchmark::State& state) { Drawn(state, false); }
void EveryPanelDrawn(benchmark::State& state) { Drawn(state, true); }
BENCHMARK(HomeSceneDrawn)
    ->ArgNames({"finish", "full"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(EveryPanelDrawn)
    ->ArgNames({"finish", "full"})
    ->ArgsProduct({{1, 0}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void StartToFirstFrame(benchmark::State& state) {
    const std::string picture = "/tmp/tuvik-bench-first-frame.png";
    for (auto _ : state) {
        std::vector<std::string> args{TUVIK_EXE, "--headless", "--seconds", "0.04", "--screenshot", "0:" + picture};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start tuvik");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tuvik failed");
            return;
        }
    }
    std::remove(picture.c_str());
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
