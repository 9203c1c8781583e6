#include "app/WebApp.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "app/AppSession.h"
#include "app/FolderChanges.h"
#include "localisation/Translation.h"
#include "platform/audio/RoomCapture.h"
#include "platform/backends/sdl/DesktopAudio.h"
#include "platform/backends/sdl/SdlOpenUrl.h"
#include "platform/backends/web/WebCanvas.h"
#include "platform/backends/web/WebPermissions.h"
#include "platform/core/Engine.h"
#include "platform/device/SystemLocale.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/Utf8.h"

namespace tuvik {
namespace {

constexpr int kFps = 25;  // the app's own frame rate, as the start-up scene sets it
// SDL's Web Audio callback runs on the page's main thread, between frames: a block must outlast the
// longest the thread is busy. In headless chromium, over a minute of the piano (bench/WebAudioBench.mjs),
// 256 frames came late 265 times, 512 17 times, 1024 and 2048 never: the smallest that kept up, since a
// key's sound waits for the block (23 ms here; twice that would be heard as a lag under the finger).
constexpr int kAudioBlockFrames = 1024;
constexpr double kStepMilliseconds = 1000.0 / kFps;

// What lives between the browser's frames, from the start to the last Back.
struct WebRun {
    WebOptions options;
    std::ostream& errors;
    std::unique_ptr<WebCanvas> canvas;
    std::unique_ptr<AppSession> app;
    std::unique_ptr<FolderChanges> data;
    double due = 0;  // when the next frame is due, in the page's milliseconds
    int holdAt = 0;  // the frame after which no other is run, for a picture of it; 0: none
    bool stopped = false;
};

std::unique_ptr<WebRun>& Running() {
    static std::unique_ptr<WebRun> run;
    return run;
}

// The data folder lives in memory; the page copies it to the browser's storage (web/pre.js).
void KeepData() { EM_ASM(Module.tuvikKeepData();); }

// The run is let go of once the browser's callback under way has returned, since it may be one of
// the run's own (the canvas's); then the page hears of the exit code.
void Stop(WebRun& run, int code) {
    run.stopped = true;
    emscripten_cancel_main_loop();
    emscripten_async_call(
        [](void* code) {
            Running().reset();
            emscripten_force_exit(static_cast<int>(reinterpret_cast<std::intptr_t>(code)));
        },
        reinterpret_cast<void*>(static_cast<std::intptr_t>(code)), 0);
}

void End(WebRun& run) {
    run.app->Finish();
    if (run.data->Changed()) KeepData();
    Stop(run, 0);
}

// One frame: the input since the last, the step, and the data folder kept if it was written.
void Step(WebRun& run) {
    if (run.stopped) return;
    if (run.holdAt > 0 && run.app->engine().time().frameCount >= run.holdAt) return;
    try {
        Engine& engine = run.app->engine();
        run.canvas->Pump(engine);
        engine.Step();
        if (run.data->Changed()) KeepData();
        if (engine.application().quitRequested) End(run);
    } catch (const std::exception& e) {
        run.errors << run.options.program << ": " << Utf8::EscapeControls(e.what()) << std::endl;
        Stop(run, 2);
    }
}

// Fixed steps at the app's rate on the browser's animation frames, which come faster: a frame not
// yet due is skipped. A late frame is not made up for, as in the window: the app's time is its
// frame count, so a stall (a slow first frame, a hidden tab) only slows it.
void RunFrame(void* arg) {
    WebRun& run = *static_cast<WebRun*>(arg);
    const double now = emscripten_get_now();
    if (now < run.due) return;
    run.due = std::max(run.due + kStepMilliseconds, now);
    Step(run);
}

// Opens the canvas and starts the app's frames, once its packs are there.
int Start(const WebOptions& options, std::ostream& out, std::ostream& errors) {
    try {
        auto run = std::make_unique<WebRun>(WebRun{.options = options, .errors = errors});
        std::string error;
        run->canvas = WebCanvas::Open(options.canvas, error);
        if (!run->canvas) throw std::runtime_error(error);
        std::unique_ptr<CaptureBackend> microphone;
        if (options.noMicrophone)
            microphone = RoomCapture::NoMicrophone(kFps);
        else
            microphone = std::make_unique<SdlCapture>();
        run->app = std::make_unique<AppSession>(SessionOptions{.fps = kFps,
                                                               .seed = options.seed,
                                                               .permission = options.permission,
                                                               .resetPermissions = options.resetPermissions,
                                                               .startAtMain = options.startAtMain,
                                                               .deterministic = false,
                                                               .language = options.language,
                                                               .dataDir = options.dataDir,
                                                               .scriptedAds = options.ads,
                                                               .events = std::filesystem::path("-"),
                                                               .script = {},
                                                               .screenSize = glm::vec2(run->canvas->drawableSize()),
                                                               .showLog = LogLevel::Info,
                                                               .platformPermissions =
                                                                   [] { return std::make_unique<WebPermissions>(); },
                                                               .openUrl = SdlOpenUrl},
                                                std::move(microphone), out);
        ConnectSpeakers(run->app->audio(), {.blockFrames = kAudioBlockFrames});
        RenderSystem::Install(run->app->engine(), *run->canvas);
        run->data = std::make_unique<FolderChanges>(options.dataDir);
        run->due = emscripten_get_now();
        WebRun* frame = run.get();
        run->canvas->hidden = [frame] { Step(*frame); };
        Running() = std::move(run);
        emscripten_set_main_loop_arg(RunFrame, frame, 0, false);
        return 0;
    } catch (const std::exception& e) {
        errors << options.program << ": " << Utf8::EscapeControls(e.what()) << std::endl;
        return 2;
    }
}

// A start waiting for its packs, which the page fetches (web/pre.js).
struct PendingStart {
    WebOptions options;
    std::ostream& out;
    std::ostream& errors;
};

std::unique_ptr<PendingStart>& Pending() {
    static std::unique_ptr<PendingStart> pending;
    return pending;
}

}  // namespace

std::vector<std::string> WebPacks(const std::optional<std::string>& language) {
    const std::string code =
        language ? *language : std::string(Translation::kCodes[Translation::OfDevice(SystemLocale::CurrentLanguage())]);
    std::vector<std::string> packs;
    // A code that is no language gets none: the app refuses it, with its own line.
    const auto* codes = std::end(Translation::kCodes);
    if (std::find(std::begin(Translation::kCodes) + 1, codes, code) == codes) return packs;
    packs.push_back("voice-" + code);
    static constexpr std::array<std::string_view, 3> kCjk = {"zh", "ja", "ko"};
    if (std::find(kCjk.begin(), kCjk.end(), code) != kCjk.end()) packs.push_back("font-cjk");
    return packs;
}

int RunWeb(const WebOptions& options, std::ostream& out, std::ostream& errors) {
    std::string names;
    for (const std::string& pack : WebPacks(options.language)) names += (names.empty() ? "" : ",") + pack;
    Pending() = std::make_unique<PendingStart>(PendingStart{.options = options, .out = out, .errors = errors});
    EM_ASM(Module.tuvikLoadPacks(UTF8ToString($0).split(',').filter(Boolean), function(error) {
        Module.tuvikPackError = error || "";
        // An app that stops here exits by throwing, which the page hears of through its onExit.
        try {
            Module._tuvik_web_packs_loaded();
        } catch (e) {
            if (!(e instanceof ExitStatus)) throw e;
        }
    }), names.c_str());
    return 0;
}

}  // namespace tuvik

// Where a press on the object named `name` would land now, in the page's pixels from the canvas's
// top-left corner, as JSON ({"x": .., "y": ..}); "" when it is nowhere on the screen or the app is not
// running. For whoever watches the page (the browser tests tap the app's objects where it says).
extern "C" EMSCRIPTEN_KEEPALIVE const char* tuvik_web_centre_of(const char* name) {
    using namespace tuvik;
    static std::string answer;
    answer.clear();
    const auto& run = Running();
    if (!run || run->stopped) return answer.c_str();
    if (const auto at = InputSystem::Of(run->app->engine()).CentreOf(name)) {
        const glm::vec2 page = run->canvas->PagePixelOf(*at);
        answer = "{\"x\":" + std::to_string(page.x) + ",\"y\":" + std::to_string(page.y) + "}";
    }
    return answer.c_str();
}

// The app's last frame, 0 before its first; and a hold after frame `frame` (0 lets it go on again),
// so that the page's picture of that frame can be taken.
extern "C" EMSCRIPTEN_KEEPALIVE int tuvik_web_frame() {
    const auto& run = tuvik::Running();
    return run && run->app ? run->app->engine().time().frameCount : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE void tuvik_web_hold(int frame) {
    if (const auto& run = tuvik::Running()) run->holdAt = frame;
}

// The page's answer to RunWeb's packs: the app starts, or stops with the reason on the page.
extern "C" EMSCRIPTEN_KEEPALIVE void tuvik_web_packs_loaded() {
    using namespace tuvik;
    const std::unique_ptr<PendingStart> pending = std::move(Pending());
    if (!pending) return;
    const std::string error = emscripten_run_script_string("Module.tuvikPackError");
    int code = 2;
    if (!error.empty())
        pending->errors << pending->options.program << ": " << Utf8::EscapeControls(error) << std::endl;
    else
        code = Start(pending->options, pending->out, pending->errors);
    if (code != 0) emscripten_force_exit(code);
}
