#pragma once
#include <string_view>

namespace tuvik {

// nlohmann-json's message without its "[json.exception.parse_error.101] " prefix, fit for a log
// line that already says what failed: "parse error at line 1, column 2: ...".
inline std::string_view JsonErrorText(std::string_view what) {
    if (auto end = what.find("] "); what.starts_with('[') && end != std::string_view::npos) what.remove_prefix(end + 2);
    return what;
}

}  // namespace tuvik
