#include "app/RunFile.h"

#include "platform/audio/AudioSystem.h"

#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace tuvik {
namespace {

namespace fs = std::filesystem;

fs::path Place(const fs::path& path) {
    std::error_code error;
    auto place = fs::weakly_canonical(path, error);
    return error ? fs::absolute(path, error).lexically_normal() : place;
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error);
    return Place(a) == Place(b);
}

}  // namespace

void RequireSeparateOutputs(const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto clash = [&](const RunFile& other) {
            if (SameFile(outputs[i].path, other.path))
                throw std::invalid_argument(outputs[i].flag + " names the same file as " + other.flag + ": " +
                                            outputs[i].path.string());
        };
        for (const auto& input : inputs) clash(input);
        for (std::size_t j = 0; j < i; ++j) clash(outputs[j]);
    }
}

WavWriter OpenHeard(const std::filesystem::path& path, WavWriter::Encoding encoding, double seconds) {
    constexpr double kRate = AudioSystem::kOutputRate;
    auto hours = [&](WavWriter::Encoding e) { return static_cast<double>(WavWriter::MaxFrames(2, e)) / kRate / 3600; };
    // The last frame of a run ends at most half a frame (at 1 fps, half a second) past its time.
    if (seconds * kRate + kRate / 2 > static_cast<double>(WavWriter::MaxFrames(2, encoding))) {
        char line[200];
        std::snprintf(line, sizeof line,
                      "--out: a run of %.0f s is longer than a WAV file holds (%.1f h of 16-bit PCM, %.1f h of "
                      "32-bit float)",
                      seconds, hours(WavWriter::Encoding::Pcm16), hours(WavWriter::Encoding::Float32));
        throw std::invalid_argument(line);
    }
    return WavWriter(path, AudioSystem::kOutputRate, 2, encoding);
}

}  // namespace tuvik
