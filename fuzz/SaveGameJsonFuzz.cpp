// Feeds arbitrary bytes to the JSON layer of the saved-game load, past its Base64 and UTF-8 layers,
// into the saved game plus one field of every other kind a record can hold. The promises checked:
// text that is refused leaves the record as it was, and a record that took the text comes back
// the same through its own JSON (what save writes, load reads). A broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/storage/Record.h"
#include "startup/SGamePackageSave.h"

namespace {

struct FuzzRecord : tuvik::Record {
    tuvik::SGamePackageSave game;
    int count = 7;
    float volume = 0.5f;
    std::string name = "Tuvik";

    void Fields(tuvik::FieldVisitor& v) override {
        game.Fields(v);
        v("count", count);
        v("volume", volume);
        v("name", name);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    FuzzRecord record;
    const std::string before = tuvik::ToJson(record);
    const bool applied = tuvik::OverwriteFromJson(record, text).ok();
    const std::string after = tuvik::ToJson(record);
    if (!applied) {
        if (after != before) std::abort();
        return 0;
    }
    FuzzRecord reloaded;
    if (!tuvik::OverwriteFromJson(reloaded, after).ok()) std::abort();
    if (tuvik::ToJson(reloaded) != after) std::abort();
    return 0;
}
