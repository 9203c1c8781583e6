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
    std::string record, permission, start = "startup";
    flags.AddTo(cli, "the window's size in pixels (shrunk to fit the screen)");
    cli.add_option("--ads", flags.ads, "use the scripted ad SDK answering so instead of the house ads")
        ->check(CLI::IsMember({"ready", "none", "fail"}));
    cli.add_option("--record", record,
                   "write the session's input (pointer, keys, focus; never the microphone) as a script that "
                   "tuvik --headless --script replays with the same seed");

    cli.add_option("--permission", permission,
                   "answer the microphone permission so instead of asking with the dialog (for tests): granted, denied, "
                   "ask-allow, ask-deny, never-ask")
        ->check(CLI::IsMember({"granted", "denied", "ask-allow", "ask-deny", "never-ask"}));
    cli.add_flag("--reset-permissions", options.resetPermissions,
                 "forget the answers given in the permission dialog (kept in the data folder)");
    cli.add_option("--start", start, "start at the start-up scene, or at the main scene with its work done")
        ->capture_default_str()
        ->check(CLI::IsMember({"startup", "main"}));

    if (auto exit = ParseCommandLine(cli, args, program, out, errors)) return *exit;
    if (!permission.empty()) options.permission = permission;
    options.startAtMain = start == "main";
    flags.Fill(options);
    options.record = SessionFlags::Path(record);
    if (!flags.ads.empty()) options.ads = *ParseAdMode(flags.ads);

    std::ostringstream problem;
    const int code = RunDesktop(options, out, problem);
    if (code != 0) WriteErrorLine(errors, program, problem.str());
    return code;
}

}  // namespace tuvik
