#pragma once
#include <cmath>
#include <filesystem>
#include <numbers>
#include <span>
#include <vector>

#include "platform/audio/WavFile.h"

namespace tuvik::test {

inline void WriteWav(const std::filesystem::path& path, std::span<const float> samples, int rate, int channels = 1) {
    WavWriter writer(path, rate, channels);
    writer.Write(samples);
    writer.Finish();
}

// A room at `rate` in which engine frame k (k = 1, 2, …) holds the constant level levels[k − 1]:
// every volume reading taken in frame k + 1 then reads exactly 100 × that level.
inline std::vector<float> FrameLevels(const std::vector<float>& levels, int rate = 11025, int fps = 25) {
    std::vector<float> room;
    for (std::size_t k = 1; k <= levels.size(); ++k) {
        const auto end = static_cast<std::size_t>(static_cast<long long>(k) * rate / fps);
        room.resize(end, levels[k - 1]);
    }
    return room;
}

inline std::vector<float> Tone(double hz, double seconds, float amplitude, int rate) {
    std::vector<float> tone(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return tone;
}

}  // namespace tuvik::test
