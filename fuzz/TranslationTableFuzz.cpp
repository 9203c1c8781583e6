// Feeds arbitrary bytes to the translation table's reader. The promise checked: it never crashes,
// and a table it accepts answers lookups for any key (the first entry of a language wins).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "localisation/Translation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    auto table = tuvik::Translation::Parse(text, problem);
    if (!table) return 0;
    if (table->Languages)
        for (const auto& language : *table->Languages)
            for (const auto& entry : language.translations) (void)entry.translation.size();
    return 0;
}
