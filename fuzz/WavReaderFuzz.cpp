// Feeds arbitrary bytes to the WAV reader and reads every frame: it must throw WavError or read,
// never crash, hang or allocate by what the header claims.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "platform/audio/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        tuvik::WavReader reader(
            std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)),
            "fuzz.wav");
        std::array<float, 1021> samples;  // not a multiple of any channel count but 1
        while (reader.Read(samples) > 0) {
        }
    } catch (const tuvik::WavError&) {
    }
    return 0;
}
