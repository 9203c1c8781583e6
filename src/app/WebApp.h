#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ads/ScriptedAdSdk.h"

namespace tuvik {

// The app on a web page: the same session as the window's, on the page's canvas, with the browser's
// speakers and microphone. Its flags come from the page's address (QueryArguments).
struct WebOptions {
    std::uint32_t seed = 5489u;
    std::optional<std::string> language;
    std::optional<AdMode> ads;             // the scripted SDK; none: the house ads, drawn
    std::optional<std::string> permission;  // scripted answers instead of the dialog
    bool resetPermissions = false;
    bool noMicrophone = false;
    bool startAtMain = false;
    // The saved game's folder, which the page keeps in the browser's storage (web/pre.js).
    std::filesystem::path dataDir = "/data";
    std::string canvas = "#canvas";
    std::string program = "tuvik";
};

// The packs of files the page fetches before the app starts (web/pre.js), for the language it will
// speak (`language`, else the device's): that language's spoken lines, and the CJK font for the
// languages written in it.
std::vector<std::string> WebPacks(const std::optional<std::string>& language);

// Has the page fetch the app's packs and returns 0 at once; then starts the app on the browser's
// animation frames. A pack that cannot be had, bad input or no WebGL 2 is the page's exit code 2 with
// one line on `errors`. Its events go to `out` as JSON lines as they happen (the
// page reads them from there), its log to `errors`. The last Back ends it with the page's exit
// code 0, an error on the way with 2 and its line on `errors`.
int RunWeb(const WebOptions& options, std::ostream& out, std::ostream& errors);

// The page's flags, args[0] naming the program.
int WebMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors);

}  // namespace tuvik
