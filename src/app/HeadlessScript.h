#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/FrameSystem.h"
#include "platform/storage/Result.h"

namespace tuvik {

// What a headless run is told to do, and when: one command a line, "SECONDS COMMAND [ARG...]",
// blank lines and "#" comments ignored. The pointer's "down X Y", "move X Y" and "up X Y" and
// "key NAME" are what a window records of its input. A command runs in the first frame whose time is at least
// SECONDS; commands of one frame run in the order they were written.
struct ScriptCommand {
    enum class Kind {
        Touch, Cover, Interstitial, AdClose, Focus, Pause, Down, Move, Up, Key, Press, Slide, Release,
        Mode, Song, Dance, Card, Gate, Answer, Back, Info, Market, App, Permission, Balloon, MicButton
    };
    double seconds = 0;
    Kind kind = Kind::Touch;
    std::string argument;  // touch: head|toe|hand|torso; cover, focus and pause: on|off; key: its name;
                           // press and slide: the object; mode: a menu entry or an instrument; song,
                           // dance, card, answer: the number; app: 1|2; permission: allow|deny
    glm::vec2 point{0.0f};  // down, move, up: window pixels, y down from the top-left
    int line = 0;          // in the file, for messages
};

// The whole script, or the first bad line as "NAME:LINE: what is wrong".
Result<std::vector<ScriptCommand>> ParseScript(std::string_view text, std::string_view name);

// The line ParseScript reads back as the same command: times and points are written exactly, so a
// recorded session replays in the very frames it happened in.
std::string FormatCommand(const ScriptCommand& command);

// Runs a script's commands in the input slot of the frame they fall due in (by the unscaled clock:
// the script is the world outside the app), before the frame's pointer input is delivered, so that
// a touch reaches its target in that frame. Add it to the engine before anything that uses the
// input slot.
class ScriptRunner final : public FrameSystem {
public:
    using Handler = std::function<void(const ScriptCommand&)>;
    ScriptRunner(std::vector<ScriptCommand> commands, Handler handler);

    void Input(const Time& time) override;
    bool finished() const { return next_ == commands_.size(); }

private:
    std::vector<ScriptCommand> commands_;
    Handler handler_;
    std::size_t next_ = 0;
};

}  // namespace tuvik
