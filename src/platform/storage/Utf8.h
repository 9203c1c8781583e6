#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/storage/Result.h"

namespace tuvik {

namespace Utf8 {

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates (U+D800..U+DFFF),
// nothing above U+10FFFF, no truncated or stray continuation bytes. The error gives the byte
// index and value where the text stops being UTF-8.
Result<void> Validate(std::string_view bytes);

// Text from outside made safe for one line of a message: each control byte (a newline, a NUL, the
// start of a terminal's escape sequence) written as \xnn, so that it can neither break the line nor
// move the cursor. Other bytes pass as they are. Inline, for the tools that have no storage code.
inline std::string EscapeControls(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace Utf8
}  // namespace tuvik
