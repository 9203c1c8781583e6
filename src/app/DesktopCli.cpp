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
    StartFlags start;
    std::string record;
    flags.AddTo(cli, "the window's size in pixels (shrunk to fit the screen)");
    start.AddTo(cli, "the data folder");
    cli.add_option("--record", record,
                   "write the session's input (pointer, keys, focus; never the microphone) as a script that "
                   "tuvik --headless --script replays with the same seed");

    if (auto exit = ParseCommandLine(cli, args, program, out, errors)) return *exit;
    flags.Fill(options);
    start.Fill(options);
    options.record = SessionFlags::Path(record);

    options.program = program;
    return RunDesktop(options, out, errors);
}

}  // namespace tuvik
