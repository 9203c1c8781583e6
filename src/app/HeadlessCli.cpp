#include <sstream>

#include "app/CliParse.h"
#include "app/HeadlessApp.h"

namespace tuvik {

int HeadlessMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors) {
    HeadlessOptions options;
    const std::string program = args.empty() ? "tuvik" : std::filesystem::path(args[0]).filename().string();
    CLI::App cli{"Runs Tuvik's main scene in the home mode with no window, as a script says.", program + " --headless"};
    std::string mic, language, dataDir, ads = "ready", script, events, heard, permission = "granted", heardFormat = "pcm16";
    bool headless = true;
    cli.add_flag("--headless", headless, "run with no window (this mode)");
    cli.add_option("--seconds", options.seconds, "app time to run")->capture_default_str();
    cli.add_option("--fps", options.fps, "frames per second")->capture_default_str();
    cli.add_option("--seed", options.seed, "seed of the random numbers")->capture_default_str();
    auto* micOption = cli.add_option("--mic", mic, "WAV file: the sound of the room from the start of the run (default: silence)");
    cli.add_flag("--no-microphone", options.noMicrophone, "run with no microphone at all")->excludes(micOption);
    cli.add_option("--permission", permission, "microphone permission")->check(CLI::IsMember({"granted", "denied"}));
    cli.add_option("--language", language, "a language code (es en pt zh ja ko fr it de ru tk hi n_es); default: the locale's");
    cli.add_option("--data-dir", dataDir, "the app's data folder (the saved game)");
    cli.add_option("--ads", ads, "what the scripted ad SDK answers")->check(CLI::IsMember({"ready", "none", "fail"}));
    cli.add_option("--script", script,
                   "commands, one a line: SECONDS COMMAND [ARG]; touch head|toe|hand|torso, cover on|off, "
                   "interstitial, ad-close, focus on|off; # comments");
    cli.add_option("--events", events,
                   "write what happens as JSON lines to this file (- for stdout); written through a link to the "
                   "file it ends at; a device, FIFO, socket or folder is refused");
    cli.add_option("--out", heard, "write everything the app played to this WAV file (stereo, 44.1 kHz)");
    cli.add_option("--out-format", heardFormat, "samples of the --out file: 16-bit PCM or 32-bit float")
        ->check(CLI::IsMember({"pcm16", "float"}));

    if (auto exit = ParseCommandLine(cli, args, program, out, errors)) return *exit;
    auto path = [](const std::string& p) { return p.empty() ? std::nullopt : std::optional<std::filesystem::path>(p); };
    options.microphone = path(mic);
    options.dataDir = path(dataDir);
    options.script = path(script);
    options.events = path(events);
    options.heard = path(heard);
    if (!language.empty()) options.language = language;
    options.permissionGranted = permission == "granted";
    options.ads = *ParseAdMode(ads);
    options.heardEncoding = heardFormat == "float" ? WavWriter::Encoding::Float32 : WavWriter::Encoding::Pcm16;

    std::ostringstream problem;
    const int code = RunHeadless(options, out, problem);
    if (code != 0) errors << program << ": " << problem.str();
    return code;
}

}  // namespace tuvik
