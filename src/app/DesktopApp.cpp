#include "app/DesktopApp.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "app/AppSession.h"
#include "app/HeadlessApp.h"
#include "app/RunFile.h"
#include "platform/audio/RoomCapture.h"
#include "platform/backends/sdl/DesktopAudio.h"
#include "platform/backends/sdl/SdlOpenUrl.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/Utf8.h"
#include "startup/SSaveLoad.h"

namespace tuvik {
namespace {

std::string LostLine(const std::string& program, const std::string& why) {
    return program + ": the window was lost (" + why + "); the app ended as at a close\n";
}

// The window's input as script lines that a headless run with the same seed replays in the same
// frames. Input seen before frame n+1 runs is delivered in it, so it is written at that frame's time;
// a focus or pause change is handed to the components one frame after a script runs it, so it is
// written at the time of the frame before. The microphone is never part of it.
class SessionRecording {
public:
    SessionRecording(const std::filesystem::path& path, const DesktopOptions& options, glm::ivec2 screen)
        : file_(path) {
        file_.Write("# Replay: tuvik --headless --script FILE --seed " + std::to_string(options.seed) + " --size " +
                    std::to_string(screen.x) + "x" + std::to_string(screen.y) +
                    (options.startAtMain ? " --start main" : "") +
                    (options.permission ? " --permission " + *options.permission : "") + "\n");
    }

    void Write(const WindowInput& input, const Engine& engine) {
        const int frames = engine.time().frameCount;
        ScriptCommand command;
        const bool application = input.kind == WindowInput::Kind::Focus || input.kind == WindowInput::Kind::Pause;
        command.seconds = static_cast<double>(application ? frames : frames + 1) / engine.fps();
        command.point = input.pixel;
        switch (input.kind) {
            case WindowInput::Kind::Down: command.kind = ScriptCommand::Kind::Down; break;
            case WindowInput::Kind::Move: command.kind = ScriptCommand::Kind::Move; break;
            case WindowInput::Kind::Up: command.kind = ScriptCommand::Kind::Up; break;
            case WindowInput::Kind::Key:
                command.kind = ScriptCommand::Kind::Key;
                command.argument = input.key;
                break;
            case WindowInput::Kind::Focus:
                command.kind = ScriptCommand::Kind::Focus;
                command.argument = input.focused ? "on" : "off";
                break;
            case WindowInput::Kind::Pause:
                command.kind = ScriptCommand::Kind::Pause;
                command.argument = input.paused ? "on" : "off";
                break;
        }
        file_.Write(FormatCommand(command) + "\n");
    }

    void Finish() { file_.Commit(); }

private:
    AtomicFile file_;
};

// With no display: the same scene headless on the sample room, with pictures of it.
int RunDemo(const DesktopOptions& options, const std::string& why, std::ostream& out, std::ostream& errors) {
    errors << options.program << ": " << why << "; running the headless demo instead." << std::endl;
    const auto& folder = options.demoFolder;
    std::filesystem::create_directories(folder / "demo");
    const auto script = folder / "demo" / "script.txt";
    {
        AtomicFile file(script);
        file.Write("# The demo: the welcome, a touch on each body part, then the sample room speaks.\n"
                   "6 touch head\n10 touch toe\n14 touch hand\n18 touch torso\n");
        file.Commit();
    }
    HeadlessOptions demo;
    demo.seconds = 40;
    demo.seed = options.seed;
    demo.language = options.language;
    demo.dataDir = options.dataDir;
    demo.ads = options.ads.value_or(AdMode::Ready);
    demo.script = script;
    demo.microphone = options.microphone ? *options.microphone : folder / "sample-room.wav";
    demo.noMicrophone = options.noMicrophone;
    demo.permission = options.permission.value_or("granted");
    if (demo.noMicrophone) demo.microphone.reset();
    demo.events = options.events ? *options.events : folder / "demo" / "events.jsonl";
    demo.heard = folder / "demo" / "heard.wav";
    demo.size = options.size;
    // Named by their time: what he does then is his own choice (a touch during the room's speech
    // finds him listening).
    for (const char* at : {"1.5", "5.0", "6.8", "10.8", "14.8", "18.8", "25.0", "32.0"})
        demo.screenshots.push_back({std::stod(at), folder / "demo" / ("at-" + std::string(at) + "s.png")});
    std::ostringstream problem;
    const int code = RunHeadless(demo, out, problem);
    if (code != 0) {
        errors << options.program << ": " << problem.str();
        return code;
    }
    out << "events: " << demo.events->string() << "\nheard: " << demo.heard->string() << "\n";
    for (const auto& shot : demo.screenshots) out << "screenshot: " << shot.file.string() << "\n";
    return 0;
}

}  // namespace

int RunDesktop(const DesktopOptions& options, std::ostream& out, std::ostream& errors) {
    try {
        std::vector<RunFile> inputs, outputs;
        if (options.microphone) inputs.push_back({"--mic", *options.microphone});
        if (options.events && *options.events != "-") outputs.push_back({"--events", *options.events});
        if (options.record) outputs.push_back({"--record", *options.record});
        RequireSeparateOutputs(inputs, outputs);
        std::string error;
        auto window = SdlWindow::Open({.size = options.size}, error);
        if (!window) return RunDemo(options, error, out, errors);

        std::unique_ptr<CaptureBackend> microphone;
        constexpr int kFps = 25;  // the app's own frame rate, as the start-up scene sets it
        if (options.noMicrophone)
            microphone = RoomCapture::NoMicrophone(kFps);
        else if (options.microphone)
            microphone = RoomCapture::FromWav(*options.microphone, kFps);
        else
            microphone = std::make_unique<SdlCapture>();
        AppSession app({.fps = kFps,
                        .seed = options.seed,
                        .permission = options.permission,
                        .resetPermissions = options.resetPermissions,
                        .startAtMain = options.startAtMain,
                        .deterministic = false,
                        .language = options.language,
                        .dataDir = options.dataDir,
                        .scriptedAds = options.ads,
                        .events = options.events,
                        .eventsFile = EventLog::File::AsItRuns,
                        .script = {},
                        .screenSize = glm::vec2(window->drawableSize()),
                        .showLog = LogLevel::Info,
                        .platformPermissions = {},
                        .openUrl = SdlOpenUrl},
                       std::move(microphone), out);
        ConnectSpeakers(app.audio());
        Engine& engine = app.engine();
        RenderSystem::Install(engine, *window);
        std::optional<SessionRecording> recording;
        if (options.record) recording.emplace(*options.record, options, window->drawableSize());

        // Fixed steps at the app's rate, each drawn. The wait for a frame's time watches the input: a
        // press runs the frame at once, so that its sound starts within milliseconds, but never before
        // the previous frame's time, and the frame after it keeps its own, so frames are at most one
        // ahead and the rate holds. A late frame is not made up for: the app's time is its frame
        // count, so a stall (a slow first frame) only slows it, with no burst of frames after it.
        using Clock = SdlWindow::Clock;
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kFps));
        const auto record = [&](const WindowInput& input) {
            if (recording) recording->Write(input, engine);
        };
        // A broken connection is found inside a call of the GL driver or SDL, which would go on with
        // failed replies: the game is saved and the run ended there, as the end of the loop below would.
        // Nothing may be thrown back through the X library's C frames: a failure ends the run here too,
        // as the catch below would.
        // The end of a run whose window is gone: its work finished, nothing of the driver torn down.
        const auto endLost = [&] {
            app.FinishWithoutTeardown();
            if (recording) recording->Finish();
            errors << LostLine(options.program, window->lost()) << std::flush;
            std::_Exit(1);
        };
        SdlWindow::OnConnectionLost([&] {
            try {
                if (app.scene().screen.main) SSaveLoad::save();
                endLost();
            } catch (const std::exception& e) {
                errors << options.program << ": " << Utf8::EscapeControls(e.what()) << "\n" << std::flush;
                std::_Exit(2);
            }
        });
        struct Unhook {
            ~Unhook() { SdlWindow::OnConnectionLost({}); }
        } unhook;  // before what the handler holds goes, however the run ends
        auto due = Clock::now();
        bool open = true;
        while (open && !engine.application().quitRequested) {
            open = window->Pump(engine, record, due, due - step);
            engine.Step();
            due = std::max(due + step, Clock::now());
        }
        // A window closed or lost while a screen was open took its Back to that screen: the game is
        // saved all the same, as the last Back would have saved it.
        if (!engine.application().quitRequested && app.scene().screen.main) SSaveLoad::save();
        SdlWindow::OnConnectionLost({});
        // A window destroyed from outside can leave the driver's state of it broken (Mesa's software
        // rasteriser has freed a bad pointer when the buffers of such a window's frames were deleted):
        // the run ends as at a lost connection, and the exit code tells a script it did not close.
        if (!window->drawable()) endLost();
        app.Finish();
        if (recording) recording->Finish();
        return 0;
    } catch (const std::exception& e) {
        errors << options.program << ": " << Utf8::EscapeControls(e.what()) << "\n";
        return 2;
    }
}

}  // namespace tuvik
