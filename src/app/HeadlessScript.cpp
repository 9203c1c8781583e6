#include "app/HeadlessScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

#include "app/MessageText.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"

namespace tuvik {
namespace {

// Frame time is a sum of 1/fps steps; a command at 1 s must not slip a frame for a rounding error.
constexpr double kSlack = 1e-6;

struct Syntax {
    std::string_view word;
    ScriptCommand::Kind kind;
    enum class Takes { Nothing, OneOf, Point, Name, Object, Number } takes = Takes::Nothing;
    std::vector<std::string_view> arguments = {};  // OneOf: the words it takes
    int count = 0;                                 // Number: it takes 0 to count - 1
};

const std::array<Syntax, 26>& Commands() {
    using Takes = Syntax::Takes;
    static const std::array<Syntax, 26> commands{{
        {"touch", ScriptCommand::Kind::Touch, Takes::OneOf, {"head", "toe", "hand", "torso"}},
        {"cover", ScriptCommand::Kind::Cover, Takes::OneOf, {"on", "off"}},
        {"interstitial", ScriptCommand::Kind::Interstitial},
        {"ad-close", ScriptCommand::Kind::AdClose},
        {"focus", ScriptCommand::Kind::Focus, Takes::OneOf, {"on", "off"}},
        {"pause", ScriptCommand::Kind::Pause, Takes::OneOf, {"on", "off"}},
        {"down", ScriptCommand::Kind::Down, Takes::Point},
        {"move", ScriptCommand::Kind::Move, Takes::Point},
        {"up", ScriptCommand::Kind::Up, Takes::Point},
        {"key", ScriptCommand::Kind::Key, Takes::Name},
        {"press", ScriptCommand::Kind::Press, Takes::Object},
        {"slide", ScriptCommand::Kind::Slide, Takes::Object},
        {"release", ScriptCommand::Kind::Release},
        {"mode", ScriptCommand::Kind::Mode, Takes::OneOf,
         {"home", "instruments", "animals", "dances", "piano", "trumpet", "cymbals", "guitar", "drum"}},
        {"song", ScriptCommand::Kind::Song, Takes::Number, {}, 4},
        {"dance", ScriptCommand::Kind::Dance, Takes::Number, {}, 4},
        {"card", ScriptCommand::Kind::Card, Takes::Number, {}, 3},
        {"gate", ScriptCommand::Kind::Gate},
        {"answer", ScriptCommand::Kind::Answer, Takes::Number, {}, 3},
        {"back", ScriptCommand::Kind::Back},
        {"info", ScriptCommand::Kind::Info},
        {"market", ScriptCommand::Kind::Market},
        {"app", ScriptCommand::Kind::App, Takes::OneOf, {"1", "2"}},
        {"permission", ScriptCommand::Kind::Permission, Takes::OneOf, {"allow", "deny"}},
        {"balloon", ScriptCommand::Kind::Balloon},
        {"mic-button", ScriptCommand::Kind::MicButton},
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

bool Number(const std::string& text, float& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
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
            return fail(QuoteInput(seconds) + " is not a time in seconds (0 or more)");
        if (!(words >> word)) return fail("a time with no command");
        const auto syntax = std::find_if(Commands().begin(), Commands().end(), [&](const Syntax& s) { return s.word == word; });
        if (syntax == Commands().end()) return fail("unknown command " + QuoteInput(word));
        command.kind = syntax->kind;
        switch (syntax->takes) {
            case Syntax::Takes::Nothing:
                if (words >> argument) return fail(QuoteInput(word) + " takes no argument");
                break;
            case Syntax::Takes::OneOf:
                if (!(words >> argument) ||
                    std::find(syntax->arguments.begin(), syntax->arguments.end(), argument) == syntax->arguments.end())
                    return fail(QuoteInput(word) + " takes " + Join(syntax->arguments));
                command.argument = argument;
                break;
            case Syntax::Takes::Point: {
                std::string x, y;
                if (!(words >> x >> y) || !Number(x, command.point.x) || !Number(y, command.point.y))
                    return fail(QuoteInput(word) + " takes X Y, a point in pixels");
                break;
            }
            case Syntax::Takes::Name:
                if (!(words >> argument) || !IsKeyName(argument)) return fail(QuoteInput(word) + " takes a key name (a-z, 0-9, -)");
                command.argument = argument;
                break;
            case Syntax::Takes::Object:
                if (!(words >> argument) || argument.size() > 64) return fail(QuoteInput(word) + " takes an object's name (one word)");
                command.argument = argument;
                break;
            case Syntax::Takes::Number:
                if (!(words >> argument) || argument.size() != 1 || argument[0] < '0' || argument[0] >= '0' + syntax->count)
                    return fail(QuoteInput(word) + " takes a number from 0 to " + std::to_string(syntax->count - 1));
                command.argument = argument;
                break;
        }
        if (words >> extra) return fail("unexpected " + QuoteInput(extra) + " after the command");
        commands.push_back(std::move(command));
    }
    std::stable_sort(commands.begin(), commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.seconds < b.seconds; });
    return commands;
}

std::string FormatCommand(const ScriptCommand& command) {
    auto exact = [](auto value) {
        std::array<char, 64> text{};
        const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
        return std::string(text.data(), end);
    };
    const auto syntax = std::find_if(Commands().begin(), Commands().end(),
                                     [&](const Syntax& s) { return s.kind == command.kind; });
    std::string line = exact(command.seconds);
    line.append(" ").append(syntax->word);
    switch (syntax->takes) {
        case Syntax::Takes::Nothing: break;
        case Syntax::Takes::OneOf:
        case Syntax::Takes::Name:
        case Syntax::Takes::Object:
        case Syntax::Takes::Number: line.append(" ").append(command.argument); break;
        case Syntax::Takes::Point: line.append(" ").append(exact(command.point.x)).append(" ").append(exact(command.point.y)); break;
    }
    return line;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands, Handler handler)
    : commands_(std::move(commands)), handler_(std::move(handler)) {}

void ScriptRunner::Input(const Time& time) {
    while (next_ < commands_.size() && commands_[next_].seconds <= time.unscaledTime + kSlack) handler_(commands_[next_++]);
}

}  // namespace tuvik
