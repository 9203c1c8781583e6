#include <sstream>

#include "app/CliParse.h"
#include "app/DesktopApp.h"

namespace tuvik {

int DesktopMain(const std::vector<std::string>& args, const std::filesystem::path& demoFolder, std::ostream& out,
                std::ostream& errors) {
    DesktopOptions options;
    options.demoFolder = demoFolder;
    const std::string program = args.empty() ? "tuvik" : std::filesystem::path(args[0]).filename().string();
    CLI::App cli{"Tuvik in a window. With --headless, the same with no window (see tuvik --headless --help).",
                 program};
    SessionFlags flags;
    std::string record;
    flags.AddTo(cli, "the window's size in pixels (shrunk to fit the screen)");
    cli.add_option("--ads", flags.ads, "use the scripted ad SDK answering so instead of the house ads")
        ->check(CLI::IsMember({"ready", "none", "fail"}));
    cli.add_option("--record", record,
                   "write the session's input (pointer, keys, focus; never the microphone) as a script that "
                   "tuvik --headless --script replays with the same seed");

    if (auto exit = ParseCommandLine(cli, args, program, out, errors)) return *exit;
    flags.Fill(options);
    options.record = SessionFlags::Path(record);
    if (!flags.ads.empty()) options.ads = *ParseAdMode(flags.ads);

    std::ostringstream problem;
    const int code = RunDesktop(options, out, problem);
    if (code != 0) errors << program << ": " << problem.str();
    return code;
}

}  // namespace tuvik
