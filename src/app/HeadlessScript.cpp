#include "app/HeadlessScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/Time.h"

namespace tuvik {
namespace {

// Frame time is a sum of 1/fps steps; a command at 1 s must not slip a frame for a rounding error.
constexpr double kSlack = 1e-6;

struct Syntax {
    std::string_view word;
    ScriptCommand::Kind kind;
    std::vector<std::string_view> arguments;  // empty: takes none
};

const std::array<Syntax, 5>& Commands() {
    static const std::array<Syntax, 5> commands{{
        {"touch", ScriptCommand::Kind::Touch, {"head", "toe", "hand", "torso"}},
        {"cover", ScriptCommand::Kind::Cover, {"on", "off"}},
        {"interstitial", ScriptCommand::Kind::Interstitial, {}},
        {"ad-close", ScriptCommand::Kind::AdClose, {}},
        {"focus", ScriptCommand::Kind::Focus, {"on", "off"}},
    }};
    return commands;
}

std::string Join(const std::vector<std::string_view>& words) {
    std::string out;
    for (auto w : words) {
        if (!out.empty()) out += '|';
        out += w;
    }
    return out;
}

}  // namespace

Result<std::vector<ScriptCommand>> ParseScript(std::string_view text, std::string_view name) {
    std::vector<ScriptCommand> commands;
    std::istringstream lines{std::string(text)};
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        auto fail = [&](const std::string& what) {
            return Error{std::string(name) + ":" + std::to_string(number) + ": " + what};
        };
        const std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::string seconds, word, argument, extra;
        if (!(words >> seconds)) continue;  // blank or a comment
        ScriptCommand command;
        command.line = number;
        const auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), command.seconds);
        if (error != std::errc() || end != seconds.data() + seconds.size() || !std::isfinite(command.seconds) ||
            command.seconds < 0)
            return fail("\"" + seconds + "\" is not a time in seconds (0 or more)");
        if (!(words >> word)) return fail("a time with no command");
        const auto syntax = std::find_if(Commands().begin(), Commands().end(), [&](const Syntax& s) { return s.word == word; });
        if (syntax == Commands().end()) return fail("unknown command \"" + word + "\"");
        command.kind = syntax->kind;
        const bool hasArgument = static_cast<bool>(words >> argument);
        if (syntax->arguments.empty()) {
            if (hasArgument) return fail("\"" + word + "\" takes no argument");
        } else {
            if (!hasArgument || std::find(syntax->arguments.begin(), syntax->arguments.end(), argument) == syntax->arguments.end())
                return fail("\"" + word + "\" takes " + Join(syntax->arguments));
            command.argument = argument;
        }
        if (words >> extra) return fail("unexpected \"" + extra + "\" after the command");
        commands.push_back(std::move(command));
    }
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.seconds < b.seconds; });
    return commands;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, Handler handler)
    : commands_(std::move(commands)), handler_(std::move(handler)) {}

void ScriptRunner::Input(const Time& time) {
    while (next_ < commands_.size() && commands_[next_].seconds <= time.unscaledTime + kSlack) handler_(commands_[next_++]);
}

}  // namespace tuvik
