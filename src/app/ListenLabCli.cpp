#include <sstream>

#include "app/CliParse.h"
#include "app/ListenLab.h"

namespace tuvik {

int ListenLabMain(const std::vector<std::string>& args, const ListenLabOptions& defaults, std::ostream& out,
                  std::ostream& errors) {
    ListenLabOptions options = defaults;
    const std::string program = args.empty() ? "tuvik-listen" : std::filesystem::path(args[0]).filename().string();
    CLI::App cli{"Runs the listen-and-repeat component on a recorded room, headless.", program};
    std::string mic, events, heard, permission = "granted";
    std::string heardFormat = options.heardEncoding == WavWriter::Encoding::Float32 ? "float" : "pcm16";
    double seconds = -1;
    if (options.microphone) mic = options.microphone->string();
    if (options.events) events = options.events->string();
    if (options.heard) heard = options.heard->string();
    cli.add_option("--mic", mic, "WAV file: the sound of the room from the start of the run");
    cli.add_option("--events", events,
                   "write the notifications as JSON lines to this file (- for stdout); written through a "
                   "link to the file it ends at, which it creates if missing; a device, FIFO, socket or "
                   "folder is refused");
    cli.add_option("--out", heard,
                   "write everything the app played to this WAV file (stereo, 44.1 kHz); written through a "
                   "link to the file it ends at, which it creates if missing; a device, FIFO, socket or "
                   "folder is refused");
    cli.add_option("--out-format", heardFormat, "samples of the --out file: 16-bit PCM or 32-bit float")
        ->check(CLI::IsMember({"pcm16", "float"}));
    cli.add_option("--seconds", seconds, "app time to run (default: the recording's length + 5 s)");
    cli.add_option("--permission", permission, "microphone permission")->check(CLI::IsMember({"granted", "denied"}));
    cli.add_flag("--no-microphone", options.noMicrophone, "run with no microphone at all");
    cli.add_option("--pose-seconds", options.poseSeconds, "the character's pose time before each call back");
    cli.add_option("--fps", options.fps, "frames per second");
    cli.footer(
        "Timing: an event's \"time\" is the end of its frame, n/fps for frame n, while that frame's audio "
        "is the slice [(n-1)/fps, n/fps) of the --out file: what an event starts is heard from one "
        "frame before its time.");

    if (auto exit = ParseCommandLine(cli, args, program, out, errors)) return *exit;
    options.microphone = mic.empty() ? std::nullopt : std::optional<std::filesystem::path>(mic);
    options.events = events.empty() ? std::nullopt : std::optional<std::filesystem::path>(events);
    options.heard = heard.empty() ? std::nullopt : std::optional<std::filesystem::path>(heard);
    options.permissionGranted = permission == "granted";
    options.heardEncoding = heardFormat == "float" ? WavWriter::Encoding::Float32 : WavWriter::Encoding::Pcm16;
    if (seconds >= 0 || cli.count("--seconds")) options.seconds = seconds;

    std::ostringstream problem;
    const int code = RunListenLab(options, out, problem);
    if (code != 0) WriteErrorLine(errors, program, problem.str());
    return code;
}

}  // namespace tuvik
