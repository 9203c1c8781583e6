// Feeds arbitrary bytes to the WAV reader as a pipe would: a stream that cannot seek, so the
// reader cannot check the data chunk's size against the bytes there and must stop where they do.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

#include "WavFuzz.h"

namespace {

// Only reads forward: seeking and telling fail, as on a pipe.
class OneWayBuffer : public std::streambuf {
public:
    explicit OneWayBuffer(std::string bytes) : bytes_(std::move(bytes)) {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::string bytes_;
};

class OneWayStream : public std::istream {
public:
    explicit OneWayStream(std::string bytes) : std::istream(nullptr), buffer_(std::move(bytes)) {
        rdbuf(&buffer_);
    }

private:
    OneWayBuffer buffer_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tuvik::fuzz::ReadWholly(
        std::make_unique<OneWayStream>(std::string(reinterpret_cast<const char*>(data), size)), false);
    return 0;
}
