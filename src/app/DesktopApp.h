#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ads/ScriptedAdSdk.h"

namespace tuvik {

// `tuvik`: the app in a window, from its start-up scene, with the computer's speakers and microphone
// and the mouse or a touch screen. The same session as the headless run; only the devices differ.
struct DesktopOptions {
    std::uint32_t seed = 5489u;
    std::optional<std::string> language;
    std::optional<std::filesystem::path> dataDir;
    std::optional<AdMode> ads;                        // the scripted SDK; none: the house ads, drawn
    std::optional<std::filesystem::path> events;
    std::optional<std::filesystem::path> record;      // the session's input, as a replayable script
    std::optional<std::filesystem::path> microphone;  // a room instead of the capture device
    bool noMicrophone = false;
    std::optional<std::string> permission;            // scripted answers instead of the dialog
    bool resetPermissions = false;                    // forget the dialog's kept answers first
    bool startAtMain = false;
    glm::ivec2 size{720, 1280};
    std::filesystem::path demoFolder;                 // where the headless demo writes, with no display
    std::string program = "tuvik";                    // how the lines on standard error begin
};

// Runs until the window closes or Back: exit code 0. A window lost from outside (its X server gone,
// its connection killed, an X error) ends the app as a close does, then exit code 1 with one line on
// `errors`; bad input, exit code 2 with one line. Only the
// headless demo's results go to `out` (and the events, with `--events -`); what the app says of
// itself, its log included, goes to `errors`.
int RunDesktop(const DesktopOptions& options, std::ostream& out, std::ostream& errors);

// The command line, args[0] naming the program.
int DesktopMain(const std::vector<std::string>& args, const std::filesystem::path& demoFolder, std::ostream& out,
                std::ostream& errors);

}  // namespace tuvik
