#pragma once
#include <string_view>

#include "platform/storage/Result.h"

namespace tuvik {

namespace Utf8 {

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates (U+D800..U+DFFF),
// nothing above U+10FFFF, no truncated or stray continuation bytes. The error gives the byte
// index and value where the text stops being UTF-8.
Result<void> Validate(std::string_view bytes);

}  // namespace Utf8
}  // namespace tuvik
