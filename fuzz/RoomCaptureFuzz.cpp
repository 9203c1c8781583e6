// Hears arbitrary bytes as the headless microphone's room, always at another rate than the file's,
// so every input that parses goes through the libsoxr conversion. The room is opened late (the
// converter skips the first frame's samples) and read for a few frames, past the file's end; each
// Read must deliver exactly the samples of its frame, all finite. A broken promise aborts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/audio/RoomCapture.h"
#include "platform/audio/WavFile.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace {

constexpr int kFps = 25;
constexpr int kOpenFrame = 2;
constexpr int kLastFrame = 8;

// The microphone's rate, unless the file has it already.
int ConvertingRate(int fileRate) { return fileRate == 11025 ? 44100 : 11025; }

std::int64_t FirstSample(int frame, int rate) { return std::int64_t{frame - 1} * rate / kFps; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tuvik::test::TempDir folder;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    int fileRate = 0;
    try {
        fileRate = tuvik::WavReader(std::make_unique<std::istringstream>(bytes), "room.wav").format().sampleRate;
    } catch (const tuvik::WavError&) {
        return 0;  // the reader's own targets cover what it refuses
    }
    const int rate = ConvertingRate(fileRate);

    const auto path = folder / "room.wav";
    tuvik::test::WriteBytes(path, bytes);
    {
        auto room = tuvik::RoomCapture::FromWav(path, kFps);
        if (!room->Open(rate, kOpenFrame)) std::abort();
        std::vector<float> out;
        for (int frame = kOpenFrame + 1; frame <= kLastFrame; ++frame) {
            room->Read(frame, out);
            if (static_cast<std::int64_t>(out.size()) != FirstSample(frame, rate) - FirstSample(frame - 1, rate)) {
                std::abort();
            }
            for (float sample : out) {
                if (!std::isfinite(sample)) std::abort();
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
