#pragma once
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/storage/Utf8.h"

namespace tuvik {

// Input quoted in a message: in double quotes, on one line (Utf8::EscapeControls), and a long text
// cut at a whole UTF-8 character with an ellipsis, so that the message stays readable whatever was
// typed.
inline std::string QuoteInput(std::string_view text) {
    constexpr std::size_t kKeep = 60;
    std::size_t cut = std::min(text.size(), kKeep);
    while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string quoted(1, '"');
    quoted += Utf8::EscapeControls(text.substr(0, cut));
    if (cut == text.size()) return quoted + '"';
    return quoted + "\u2026\" (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace tuvik
