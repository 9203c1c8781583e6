#pragma once
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/WavFile.h"

namespace tuvik {

// The listen lab: the real listen-and-repeat component in a headless scene, with a driver playing
// the character's side of the cycle (enable, speak on the end of listening, enable again on the end
// of speaking, each after the pose time).
struct ListenLabOptions {
    std::optional<std::filesystem::path> microphone;  // the room; required unless noMicrophone
    std::optional<std::filesystem::path> events;      // JSON lines; "-" for standard output
    std::optional<std::filesystem::path> heard;       // WAV of everything played
    WavWriter::Encoding heardEncoding = WavWriter::Encoding::Pcm16;
    std::optional<double> seconds;                    // default: the room's length + 5 s
    bool permissionGranted = true;
    bool noMicrophone = false;
    double poseSeconds = 0;
    int fps = 25;
};

// Runs the lab. Bad input ends it with exit code 2 and one line on `errors`; outputs appear only
// complete, written through links, and are refused before the run when they name something that
// is not a regular file. `out` receives the events when they go to standard output.
int RunListenLab(const ListenLabOptions& options, std::ostream& out, std::ostream& errors);

// The command line of the lab: args[0] names the program in messages; `defaults` fill in what the
// command line leaves out.
int ListenLabMain(const std::vector<std::string>& args, const ListenLabOptions& defaults,
                  std::ostream& out, std::ostream& errors);

}  // namespace tuvik
