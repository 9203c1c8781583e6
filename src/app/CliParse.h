#pragma once
#include <CLI/CLI.hpp>
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tuvik {

// Parses args (args[0] names the program) into the app's options. nullopt when the parse worked;
// else the exit code: 0 after printing --help to `out`, 2 after one line on `errors`.
inline std::optional<int> ParseCommandLine(CLI::App& cli, const std::vector<std::string>& args, const std::string& program,
                                           std::ostream& out, std::ostream& errors) {
    std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    std::reverse(rest.begin(), rest.end());  // CLI11 takes a vector in reverse order
    try {
        cli.parse(rest);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        errors << program << ": " << e.what() << "\n";
        return 2;
    }
    return std::nullopt;
}

}  // namespace tuvik
