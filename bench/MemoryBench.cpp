// The app's resident memory, as the desktop runs it from its launch, every frame drawn at 720 x 1280
// through SDL's offscreen driver on Mesa's software rasteriser (whose textures and frames are in
// the process's memory too): 12 s at home, then with every panel of the main screen slid in and the
// gate's popup open, then after three minutes of a child's random play (goal: at most 120 MB
// resident in each, and at most 120 MB at the peak). Besides the totals: what the heap holds (of
// it, the blocks mapped on their own: the pictures, the frames, long clips), what the allocator
// keeps free, the anonymous pages in all, and the resident pages of mapped files (the code, the
// fonts; on the software rasteriser most of them LLVM's, which it compiles its shaders with).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "app/AppSession.h"
#include "mainscreen/CheckParental.h"
#include "platform/audio/RoomCapture.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/RenderSystem.h"
#include "tweens/UIPositionTween.h"

namespace {
using namespace tuvik;

// A line of /proc/self/status, in megabytes.
double Status(std::string_view key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key) && line[key.size()] == ':') return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

void Note(benchmark::State& state, const std::string& what) {
    state.counters[what + "_MB"] = Status("VmRSS");
    const auto heap = mallinfo2();  // in use: the arenas' blocks and the chunks mapped on their own
    state.counters[what + "_heap_MB"] = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    state.counters[what + "_files_MB"] = Status("RssFile");
    state.counters[what + "_heap_mapped_MB"] = static_cast<double>(heap.hblkhd) / (1024.0 * 1024.0);
    state.counters[what + "_heap_free_MB"] = static_cast<double>(heap.fordblks) / (1024.0 * 1024.0);
    state.counters[what + "_anon_MB"] = Status("RssAnon");
}

// A child let loose on the main screen for `seconds`: taps anywhere, the body's parts, every mode,
// the panels' keys, pads, songs, dances and cards, and the gate, a command every 0.3 to 1.5 s. The
// same script on every run. Back is left out: at the main screen it ends the app.
std::string RandomPlay(double from, double seconds) {
    std::mt19937 random(20270101u);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const char* modes[] = {"home", "instruments", "animals", "dances", "piano", "trumpet", "cymbals", "guitar", "drum"};
    const char* parts[] = {"head", "toe", "hand", "torso"};
    std::ostringstream script;
    for (double t = from; t < from + seconds; t += 0.3 + 0.1 * pick(13)) {
        script << t << ' ';
        switch (pick(10)) {
            case 0:
            case 1: {
                const int x = pick(720), y = pick(1280);
                script << "down " << x << ' ' << y << '\n' << t + 0.12 << " up " << x << ' ' << y << '\n';
                break;
            }
            case 2: script << "touch " << parts[pick(4)] << '\n'; break;
            case 3: script << "mode " << modes[pick(9)] << '\n'; break;
            case 4: script << "press Key" << pick(8) << '\n' << t + 0.2 << " release\n"; break;
            case 5: script << "press Pad" << pick(4) << '\n' << t + 0.2 << " release\n"; break;
            case 6: script << "song " << pick(4) << '\n'; break;
            case 7: script << "dance " << pick(4) << '\n'; break;
            case 8: script << "card " << pick(3) << '\n'; break;
            case 9: script << "gate\n" << t + 0.5 << " answer " << pick(3) << '\n'; break;
        }
    }
    return script.str();
}

void ResidentMemory(benchmark::State& state) {
    constexpr int kFps = 25;
    constexpr double kHome = 12, kPanels = 2, kPlay = 180;
    std::string error;
    auto window = SdlWindow::Open({.offscreen = true, .size = {720, 1280}}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto script = ParseScript(RandomPlay(kHome + kPanels, kPlay), "random play");
    if (!script) {
        state.SkipWithError(script.error().c_str());
        return;
    }
    for (auto _ : state) {
        std::ostringstream sink;
        SessionOptions options;
        options.fps = kFps;
        options.permission = "granted";
        options.deterministic = false;
        options.screenSize = {720, 1280};
        options.script = script.value();
        AppSession app(options, RoomCapture::NoMicrophone(kFps), sink);
        RenderSystem::Install(app.engine(), *window);
        app.engine().RunFrames(static_cast<int>(kHome * kFps));
        Note(state, "home");
        app.engine().ForEachObject([](GameObject& object) {
            if (auto* slide = object.GetComponent<UIPositionTween>()) slide->PlayTween(true);
            if (auto* gate = object.GetComponent<CheckParental>()) gate->show();
        });
        app.engine().RunFrames(static_cast<int>(kPanels * kFps));
        Note(state, "panels");
        app.engine().RunFrames(static_cast<int>(kPlay * kFps));
        Note(state, "play");
        app.Finish();
    }
    state.counters["peak_MB"] = Status("VmHWM");
}
// One run a process: the peak and what the allocator keeps are the whole run's.
BENCHMARK(ResidentMemory)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
