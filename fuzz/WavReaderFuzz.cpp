// Feeds arbitrary bytes to the WAV reader as a file would (a stream that can seek) and reads
// every frame: it must throw WavError or read, never crash, hang or allocate by what the header
// claims.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "WavFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tuvik::fuzz::ReadWholly(
        std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size)),
        true);
    return 0;
}
