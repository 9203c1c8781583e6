#include "app/CliParse.h"
#include "app/WebApp.h"

namespace tuvik {

int WebMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors) {
    WebOptions options;
    const std::string program = args.empty() ? "tuvik" : args[0];
    CLI::App cli{"Tuvik on a web page; each flag is a pair of the page's address (?start=main&seed=3).", program};
    std::string language;
    StartFlags start;
    cli.add_option("--seed", options.seed, "seed of the random numbers")->capture_default_str();
    cli.add_option("--language", language,
                   "the device's language, by the app's code for it (es en pt zh ja ko fr it de ru tk hi); default: the "
                   "browser's");
    cli.add_flag("--no-microphone", options.noMicrophone, "run with no microphone at all");
    start.AddTo(cli, "the browser's storage");

    if (auto exit = ParseCommandLine(cli, args, program, out, errors)) return *exit;
    if (!language.empty()) options.language = language;
    start.Fill(options);
    options.program = program;
    return RunWeb(options, out, errors);
}

}  // namespace tuvik
