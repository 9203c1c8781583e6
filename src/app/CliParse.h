#pragma once
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/MessageText.h"
#include "platform/ads/ScriptedAdSdk.h"

namespace tuvik {

// "WxH" in pixels, 1..8192 each way.
inline std::optional<glm::ivec2> ParseSize(const std::string& text) {
    int w = 0, h = 0;
    char x = 0, rest = 0;
    std::istringstream in(text);
    if (!(in >> w >> x >> h) || (x != 'x' && x != 'X') || in >> rest) return std::nullopt;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return std::nullopt;
    return glm::ivec2(w, h);
}

// The flags of a session of the app that the window and the headless run share.
struct SessionFlags {
    std::uint32_t seed = 5489u;
    std::string mic, language, dataDir, events, ads, size = "720x1280";
    bool noMicrophone = false;

    static std::optional<std::filesystem::path> Path(const std::string& p) {
        return p.empty() ? std::nullopt : std::optional<std::filesystem::path>(p);
    }
    // Into the options of either run, which name these fields alike (ads are each run's own).
    template <class Options>
    void Fill(Options& options) const {
        options.seed = seed;
        options.microphone = Path(mic);
        options.noMicrophone = noMicrophone;
        if (!language.empty()) options.language = language;
        options.dataDir = Path(dataDir);
        options.events = Path(events);
        options.size = *ParseSize(size);  // checked by the parse
    }

    void AddTo(CLI::App& cli, const std::string& sizeHelp) {
        cli.add_option("--seed", seed, "seed of the random numbers")->capture_default_str();
        auto* micOption =
            cli.add_option("--mic", mic, "WAV file: the sound of the room from the start of the run, as the microphone");
        cli.add_flag("--no-microphone", noMicrophone, "run with no microphone at all")->excludes(micOption);
        cli.add_option("--language", language,
                       "the device's language, by the app's code for it (es en pt zh ja ko fr it de ru tk hi); default: the locale's");
        cli.add_option("--data-dir", dataDir, "the app's data folder (the saved game)");
        cli.add_option("--events", events,
                       "write what happens as JSON lines to this file (- for stdout); written through a link to the "
                       "file it ends at; a device, FIFO, socket or folder is refused");
        cli.add_option("--size", size, sizeHelp)
            ->capture_default_str()
            ->check(CLI::Validator(
                [](std::string& text) { return ParseSize(text) ? std::string() : "not WxH (1..8192 pixels each way)"; },
                "WxH"));
    }
};

// The flags of a run on a device, which the window and the page share: the ad SDK, the permission's
// scripted answers instead of the dialog, and where the app starts.
struct StartFlags {
    std::string ads, permission, start = "startup";
    bool resetPermissions = false;

    template <class Options>
    void Fill(Options& options) const {
        if (!ads.empty()) options.ads = *ParseAdMode(ads);  // checked by the parse
        if (!permission.empty()) options.permission = permission;
        options.resetPermissions = resetPermissions;
        options.startAtMain = start == "main";
    }

    // `keptWhere` says where the dialog keeps its answers.
    void AddTo(CLI::App& cli, const std::string& keptWhere) {
        cli.add_option("--ads", ads, "use the scripted ad SDK answering so instead of the house ads")
            ->check(CLI::IsMember({"ready", "none", "fail"}));
        cli.add_option("--permission", permission,
                       "answer the microphone permission so instead of asking with the dialog (for tests): granted, "
                       "denied, ask-allow, ask-deny, never-ask")
            ->check(CLI::IsMember({"granted", "denied", "ask-allow", "ask-deny", "never-ask"}));
        cli.add_flag("--reset-permissions", resetPermissions,
                     "forget the answers given in the permission dialog (kept in " + keptWhere + ")");
        cli.add_option("--start", start, "start at the start-up scene, or at the main scene with its work done")
            ->capture_default_str()
            ->check(CLI::IsMember({"startup", "main"}));
    }
};

// Holds every value of the command line to what it says. An empty value is refused: an empty path
// would quietly mean "the default" (for --data-dir, the user's real saved game). A number is read
// as decimal only: CLI11 alone would take 0x10 as 16 and 010 as 8.
inline void RequireLiteralValues(CLI::App& cli) {
    for (CLI::Option* option : cli.get_options()) {
        if (option->get_type_size() == 0) continue;  // a flag: no value
        const std::string type = option->get_type_name();
        const bool integer = type.starts_with("INT") || type.starts_with("UINT");
        const bool number = integer || type.starts_with("FLOAT");
        // First of the option's checks, so that theirs see the value as read.
        option->transform(CLI::Validator([integer, number](std::string& text) -> std::string {
            if (text.empty()) return "an empty value is not allowed";
            if (!number) return {};
            static const std::regex kInteger("[+-]?[0-9]+");
            static const std::regex kDecimal(R"([+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?)");
            if (!std::regex_match(text, integer ? kInteger : kDecimal)) return "not a decimal number: " + QuoteInput(text);
            // Leading zeros would make the integer octal to CLI11's reading.
            if (integer) {
                const std::size_t digits = text.find_first_not_of("+-");
                const std::size_t first = std::min(text.find_first_not_of('0', digits), text.size() - 1);
                text.erase(digits, first - digits);
            }
            return {};
        }, ""));
    }
}

// The line a command line ends with on an error, "program: message", kept to one line.
inline void WriteErrorLine(std::ostream& errors, const std::string& program, std::string_view message) {
    while (message.ends_with('\n')) message.remove_suffix(1);
    errors << program << ": " << Utf8::EscapeControls(message) << "\n";
}

// Parses args (args[0] names the program) into the app's options. nullopt when the parse worked;
// else the exit code: 0 after printing --help to `out`, 2 after one line on `errors`.
inline std::optional<int> ParseCommandLine(CLI::App& cli, const std::vector<std::string>& args, const std::string& program,
                                           std::ostream& out, std::ostream& errors) {
    std::vector<std::string> rest(args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
    std::reverse(rest.begin(), rest.end());  // CLI11 takes a vector in reverse order
    RequireLiteralValues(cli);
    try {
        cli.parse(rest);
    } catch (const CLI::CallForHelp&) {
        out << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        WriteErrorLine(errors, program, e.what());
        return 2;
    }
    return std::nullopt;
}

}  // namespace tuvik
