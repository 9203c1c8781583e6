// Feeds arbitrary bytes to the song reader, for a keyboard of eight keys. The promise checked: it
// never crashes, and a song it accepts has commands, each for one of the keys, at times that are
// finite, not negative and never going back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "activities/SongData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto song = tuvik::SongData::FromJson(text, 8, problem);
    if (!song) return 0;
    if (song->KeyCommands.empty()) std::abort();
    double previous = 0;
    for (const auto& command : song->KeyCommands) {
        if (!std::isfinite(command.timeStamp) || command.timeStamp < previous) std::abort();
        if (command.keyNote < 0 || command.keyNote >= 8) std::abort();
        previous = command.timeStamp;
    }
    return 0;
}
