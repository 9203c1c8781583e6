// The app's window at home, nothing touched, in a virtual X server (Xvfb) on Mesa's software
// rasteriser, for ten seconds after the welcome: the frames it draws a second (goal: 25, the app's
// rate, on two cores) and the cores it keeps busy (goal: at most 1.5 at idle). `cores:2` runs it on
// two cores with the rasteriser's threads to match (`taskset -c 0,1`, `LP_NUM_THREADS=2`), as on a
// small laptop; `cores:0` on every core, with Mesa's own thread count. The frame rate is the one Mesa's
// heads-up display counts for the window, written to a file instead of drawn. The sound device is
// SDL's disk driver writing to /dev/null, which pulls the mix in real time as a sound card does: the
// underruns it counted (goal: none in 60 s on two cores) are read from the app's line as it closes.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {
using namespace tuvik;
using namespace std::chrono_literals;

// The process's CPU seconds so far, its threads' together.
double CpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));  // past the command's name
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);  // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The frame rates the heads-up display has written, one a line, from line `from`.
std::vector<double> Rates(const std::filesystem::path& file, std::size_t from) {
    std::istringstream lines(test::ReadBytes(file));
    std::vector<double> rates;
    std::size_t n = 0;
    for (std::string line; std::getline(lines, line); ++n)
        if (n >= from && !line.empty()) rates.push_back(std::stod(line));
    return rates;
}

void WindowAtHome(benchmark::State& state) {
    const int cores = static_cast<int>(state.range(0));
    const auto seconds = std::chrono::seconds(state.range(1));
    test::TempDir dir;
    std::optional<test::Process> xvfb;
    try {
        xvfb.emplace(std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "800x1400x24", "-nolisten", "tcp"},
                     test::Process::Options{.fd3 = dir / "display"});
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (int i = 0; i < 200 && test::ReadBytes(dir / "display").find('\n') == std::string::npos; ++i)
        std::this_thread::sleep_for(50ms);
    const std::string number = test::ReadBytes(dir / "display");
    if (number.find('\n') == std::string::npos) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    std::filesystem::create_directories(dir / "hud");
    std::vector<std::string> environment{"DISPLAY=:" + number.substr(0, number.find('\n')), "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                         "GALLIUM_HUD=fps", "GALLIUM_HUD_VISIBLE=false",
                                         "GALLIUM_HUD_DUMP_DIR=" + (dir / "hud").string()};
    if (cores > 0) environment.push_back("LP_NUM_THREADS=" + std::to_string(cores));
    const std::vector<std::string> args{TUVIK_EXE, "--no-microphone", "--start", "main", "--permission", "granted",
                                        "--ads", "ready", "--data-dir", (dir / "data").string()};

    // The app inherits the cores it may run on from the thread that starts it.
    cpu_set_t all, few;
    sched_getaffinity(0, sizeof all, &all);
    CPU_ZERO(&few);
    for (int c = 0, found = 0; c < CPU_SETSIZE && found < cores; ++c)
        if (CPU_ISSET(c, &all)) CPU_SET(c, &few), ++found;
    if (cores > 0) sched_setaffinity(0, sizeof few, &few);
    test::Process app(args, {.environment = environment, .errors = dir / "app.err"});
    sched_setaffinity(0, sizeof all, &all);

    std::this_thread::sleep_for(8s);  // started, past the welcome
    const auto hud = dir / "hud" / "fps";
    if (app.Wait(0ms) || !std::filesystem::exists(hud)) {
        state.SkipWithError(("the app did not draw: " + test::ReadBytes(dir / "app.err")).c_str());
        return;
    }
    double cpu = 0;
    std::vector<double> rates;
    for (auto _ : state) {
        const std::size_t before = Rates(hud, 0).size();
        const double start = CpuSeconds(app.pid());
        std::this_thread::sleep_for(seconds);
        cpu = CpuSeconds(app.pid()) - start;
        rates = Rates(hud, before);
    }
    double sum = 0;
    for (double r : rates) sum += r;
    state.counters["fps"] = rates.empty() ? 0.0 : sum / static_cast<double>(rates.size());
    state.counters["cores_busy"] = cpu / std::chrono::duration<double>(seconds).count();
    // SIGTERM closes the window as its close button does; the sound device says what it counted.
    ::kill(app.pid(), SIGTERM);
    if (!app.Wait(10s)) {
        state.SkipWithError("the app did not close");
        return;
    }
    const std::string errors = test::ReadBytes(dir / "app.err");
    if (errors.find("audio output: cannot") != std::string::npos || errors.find("runs silent") != std::string::npos) {
        state.SkipWithError(("no sound device: " + errors).c_str());
        return;
    }
    const std::string said = "audio output: underruns ";
    const auto at = errors.find(said);
    state.counters["underruns"] = at == std::string::npos ? 0.0 : std::stod(errors.substr(at + said.size()));
}
BENCHMARK(WindowAtHome)->ArgNames({"cores", "seconds"})->Args({0, 10})->Args({2, 60})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
