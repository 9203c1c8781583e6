#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tuvik {

// nlohmann-json's message without its "[json.exception.parse_error.101] " prefix, fit for a log
// line that already says what failed: "parse error at line 1, column 2: ...".
inline std::string_view JsonErrorText(std::string_view what) {
    if (auto end = what.find("] "); what.starts_with('[') && end != std::string_view::npos) what.remove_prefix(end + 2);
    return what;
}

// The text parsed as a JSON object (Json: nlohmann::json or ordered_json), or nullopt with
// `problem` saying "not valid JSON" or "not a JSON object": how the table readers start.
template <class Json>
std::optional<Json> ParseJsonObject(std::string_view text, std::string& problem) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) {
        problem = "not valid JSON";
        return std::nullopt;
    }
    if (!json.is_object()) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    return json;
}

}  // namespace tuvik
