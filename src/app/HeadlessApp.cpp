#include "app/HeadlessApp.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/AppSession.h"
#include "app/RunFile.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/RoomCapture.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderSystem.h"
#include "platform/storage/FileStore.h"

namespace tuvik {
namespace {

constexpr std::uint64_t kMaxScriptBytes = 1 << 20;

// Pictures of chosen frames, drawn offscreen: each screenshot is the first frame whose time (by the
// unscaled clock, as the script's) is at least its seconds. Only those frames are drawn.
class Screenshots {
public:
    Screenshots(std::vector<Screenshot> shots, glm::ivec2 size) : shots_(std::move(shots)) {
        std::stable_sort(shots_.begin(), shots_.end(),
                         [](const Screenshot& a, const Screenshot& b) { return a.seconds < b.seconds; });
        std::string error;
        surface_ = SdlWindow::Open({.offscreen = true, .size = size}, error);
        if (!surface_) throw std::invalid_argument("--screenshot: cannot draw offscreen: " + error);
    }

    void Install(Engine& engine) {
        auto& render = RenderSystem::Install(engine, *surface_);
        render.SetDrawFilter([this](const Time& time) { return Due(time); });
        render.SetFrameObserver([this, &render](const Time& time) {
            const Frame frame = render.ReadFrame();
            for (; Due(time); ++next_)
                if (!WritePng(frame, shots_[next_].file.string())) failed_ = true;
        });
    }

    // Whether every picture asked for was written.
    bool complete() const { return next_ == shots_.size() && !failed_; }

private:
    bool Due(const Time& time) const { return next_ < shots_.size() && time.unscaledTime >= shots_[next_].seconds; }

    std::vector<Screenshot> shots_;
    std::unique_ptr<SdlWindow> surface_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

}  // namespace

int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& errors) {
    try {
        AppSession::RequireFps(options.fps);  // before the rooms, which need it too
        if (!(options.seconds >= 0 && options.seconds <= 24 * 3600))
            throw std::invalid_argument("--seconds must be 0..86400");
        if (options.size.x < 1 || options.size.y < 1 || options.size.x > 8192 || options.size.y > 8192)
            throw std::invalid_argument("--size must be 1..8192 pixels each way");
        std::vector<RunFile> inputs, outputs;
        if (options.script) inputs.push_back({"--script", *options.script});
        if (options.microphone) inputs.push_back({"--mic", *options.microphone});
        if (options.events && *options.events != "-") outputs.push_back({"--events", *options.events});
        if (options.heard) outputs.push_back({"--out", *options.heard});
        for (const auto& shot : options.screenshots) outputs.push_back({"--screenshot", shot.file});
        RequireSeparateOutputs(inputs, outputs);
        SessionOptions session{.fps = options.fps,
                               .seed = options.seed,
                               .permission = options.permission,
                               .startAtMain = options.startAtMain,
                               .deterministic = true,
                               .dpi = options.dpi,
                               .language = options.language,
                               .dataDir = options.dataDir,
                               .scriptedAds = options.ads,
                               .events = options.events,
                               .script = {},
                               .screenSize = glm::vec2(options.size),
                               // What explains a failed save or a picture not written.
                               .showLog = LogLevel::Error,
                               .platformPermissions = {},
                               .openUrl = {}};
        if (options.script) {
            auto text = FileStore::Read(*options.script, kMaxScriptBytes);
            if (!text) throw std::invalid_argument(text.error());
            auto parsed = ParseScript(text.value(), options.script->string());
            if (!parsed) throw std::invalid_argument(parsed.error());
            session.script = std::move(parsed).value();
        }
        std::unique_ptr<RoomCapture> room;
        if (options.noMicrophone)
            room = RoomCapture::NoMicrophone(options.fps);
        else if (options.microphone)
            room = RoomCapture::FromWav(*options.microphone, options.fps);
        std::optional<Screenshots> screenshots;
        if (!options.screenshots.empty()) screenshots.emplace(options.screenshots, options.size);
        std::optional<WavWriter> heard;
        if (options.heard) heard.emplace(OpenHeard(*options.heard, options.heardEncoding, options.seconds));

        AppSession app(session, std::move(room), out);
        if (heard)
            app.audio().SetListener([&](std::span<const float> frame) {
                if (heard->failure().empty()) heard->Write(frame);
            });
        if (screenshots) screenshots->Install(app.engine());
        Engine& engine = app.engine();
        // An output that fails (a full disk) ends the run at once with its first reason: it would
        // fail again every frame.
        auto failure = [&] { return app.events().failure().empty() && heard ? heard->failure() : app.events().failure(); };
        // The app may leave before the time is up (Back), as it would in a window.
        const auto frames = std::llround(options.seconds * engine.fps());
        for (long long i = 0; i < frames && !engine.application().quitRequested && failure().empty(); ++i)
            engine.Step();
        if (!failure().empty()) throw std::runtime_error(failure());
        // The heard file first: its last block may still meet a full disk, and then no events may
        // stand published as if the run had ended well.
        if (heard) heard->Finish();
        app.Finish();
        if (screenshots && !screenshots->complete()) {
            errors << "not every screenshot was written (see the log, or the run ended first)\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        errors << e.what() << "\n";
        return 2;
    }
}

}  // namespace tuvik
