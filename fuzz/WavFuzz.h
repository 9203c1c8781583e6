#pragma once
// What the WAV targets check of the reader, whatever the bytes: it throws WavError or reads
// samples within -1..1, never more frames than its header stated, and exactly that many when
// the stream can tell its own length (the reader then trims the claim to what is there).
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <memory>

#include "platform/audio/WavFile.h"

namespace tuvik::fuzz {

inline void ReadWholly(std::unique_ptr<std::istream> in, bool streamKnowsItsLength) {
    try {
        WavReader reader(std::move(in), "fuzz.wav");
        std::array<float, 1021> samples;  // not a multiple of any channel count but 1
        const auto channels = static_cast<std::size_t>(reader.format().channels);
        std::int64_t frames = 0;
        while (const std::size_t n = reader.Read(samples)) {
            for (std::size_t i = 0; i < n * channels; ++i) {
                if (!(std::fabs(samples[i]) <= 1.0f)) std::abort();
            }
            frames += static_cast<std::int64_t>(n);
        }
        if (frames > reader.format().frames) std::abort();
        if (streamKnowsItsLength && frames != reader.format().frames) std::abort();
    } catch (const WavError&) {
    }
}

}  // namespace tuvik::fuzz
