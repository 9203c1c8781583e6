#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/ads/ScriptedAdSdk.h"
#include "platform/audio/WavFile.h"

namespace tuvik {

// A picture of the first frame at or after `seconds`, as a PNG file.
struct Screenshot {
    double seconds = 0;
    std::filesystem::path file;
};

// `tuvik --headless`: the app with no window, from its start-up scene (or straight at the main
// scene), driven by a script of touches, ads, the pointer, keys, focus changes and the permission's
// answers, reporting what happens as JSON lines.
struct HeadlessOptions {
    double seconds = 30;
    int fps = 25;
    std::uint32_t seed = 5489u;
    std::optional<std::filesystem::path> microphone;  // a room; none: a silent room
    bool noMicrophone = false;
    std::string permission = "granted";              // how the microphone permission answers
    bool startAtMain = false;                        // straight to the main scene
    float dpi = 0;                                   // the screen's density; 0: unknown
    std::optional<std::string> language;             // a language code; none: the device's
    std::optional<std::filesystem::path> dataDir;
    AdMode ads = AdMode::Ready;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> events;     // "-" for standard output
    std::optional<std::filesystem::path> heard;
    WavWriter::Encoding heardEncoding = WavWriter::Encoding::Pcm16;
    glm::ivec2 size{720, 1280};                      // the screen's pixels: pointer positions, pictures
    std::vector<Screenshot> screenshots;             // drawn offscreen; none: nothing is drawn
};

// Runs it. Bad input ends it with exit code 2 and one line on `errors`; outputs appear only
// complete.
int RunHeadless(const HeadlessOptions& options, std::ostream& out, std::ostream& errors);

// The command line, args[0] naming the program.
int HeadlessMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& errors);

}  // namespace tuvik
