#include <cmath>
#include <sstream>

#include "app/CliParse.h"
#include "app/HeadlessApp.h"

namespace tuvik {
namespace {

// "SECONDS:FILE": a time of 0 or more, and a file.
std::optional<Screenshot> ParseScreenshot(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    std::istringstream in(text.substr(0, colon));
    double seconds = 0;
    char rest = 0;
    if (!(in >> seconds) || in >> rest || !std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return Screenshot{seconds, text.substr(colon + 1)};
}

}  // namespace

int HeadlessMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors) {
    HeadlessOptions options;
    const std::string program = args.empty() ? "tuvik" : std::filesystem::path(args[0]).filename().string();
    CLI::App cli{"Runs Tuvik's main scene in the home mode with no window, as a script says.", program + " --headless"};
    SessionFlags flags;
    flags.ads = "ready";
    std::string script, heard, heardFormat = "pcm16", start = "startup";
    std::vector<std::string> screenshots;
    bool headless = true;
    cli.add_flag("--headless", headless, "run with no window (this mode)");
    cli.add_option("--seconds", options.seconds, "app time to run")->capture_default_str();
    cli.add_option("--fps", options.fps, "frames per second")->capture_default_str();
    flags.AddTo(cli, "the screen's size in pixels: what pointer positions and pictures refer to");
    cli.add_option("--permission", options.permission,
                   "the microphone permission: granted; denied (a request waits for the script's answer); "
                   "ask-allow or ask-deny (a request is answered so after a second); never-ask (refused at once); "
                   "dialog (the window's own dialog, drawn, its answers kept in the data folder)")
        ->capture_default_str()
        ->check(CLI::IsMember({"granted", "denied", "ask-allow", "ask-deny", "never-ask", "dialog"}));
    cli.add_option("--start", start, "where the run starts: the start-up scene, or the main scene with the start-up's work done")
        ->capture_default_str()
        ->check(CLI::IsMember({"startup", "main"}));
    cli.add_option("--dpi", options.dpi, "the screen's density in dots per inch (0: unknown)")
        ->capture_default_str()
        ->check(CLI::Range(0.0f, 10000.0f));
    cli.add_option("--ads", flags.ads, "what the scripted ad SDK answers")->check(CLI::IsMember({"ready", "none", "fail"}));
    cli.add_option("--script", script,
                   "commands, one a line: SECONDS COMMAND [ARG]; touch head|toe|hand|torso, cover on|off, "
                   "interstitial, ad-close, focus on|off, pause on|off, down X Y, move X Y, up X Y (pixels), key NAME, "
                   "press OBJECT, slide OBJECT, release, mode MODE, song N, dance N, card N, gate, answer N, back, info, "
                   "market, app 1|2, permission allow|deny, balloon, mic-button; # comments");
    cli.add_option("--out", heard, "write everything the app played to this WAV file (stereo, 44.1 kHz)");
    cli.add_option("--out-format", heardFormat, "samples of the --out file: 16-bit PCM or 32-bit float")
        ->check(CLI::IsMember({"pcm16", "float"}));
    cli.add_option("--screenshot", screenshots,
                   "SECONDS:FILE.png: draw the first frame at or after SECONDS offscreen and write it (repeatable)")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](std::string& text) { return ParseScreenshot(text) ? std::string() : "not SECONDS:FILE.png"; },
            "SECONDS:FILE"));

    if (auto exit = ParseCommandLine(cli, args, program, out, errors)) return *exit;
    flags.Fill(options);
    options.script = SessionFlags::Path(script);
    options.heard = SessionFlags::Path(heard);
    options.startAtMain = start == "main";
    options.ads = *ParseAdMode(flags.ads);
    options.heardEncoding = heardFormat == "float" ? WavWriter::Encoding::Float32 : WavWriter::Encoding::Pcm16;
    for (const auto& shot : screenshots) options.screenshots.push_back(*ParseScreenshot(shot));

    std::ostringstream problem;
    const int code = RunHeadless(options, out, problem);
    if (code != 0) WriteErrorLine(errors, program, problem.str());
    return code;
}

}  // namespace tuvik
