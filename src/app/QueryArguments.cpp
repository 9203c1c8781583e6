#include "app/QueryArguments.h"

#include <optional>

namespace tuvik {
namespace {

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return std::nullopt;
}

std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
            continue;
        }
        if (c == '%' && i + 2 < text.size()) {
            const auto high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
            if (high && low) {
                out += static_cast<char>(*high * 16 + *low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace

std::vector<std::string> QueryArguments(std::string_view query) {
    if (const auto fragment = query.find('#'); fragment != std::string_view::npos) query = query.substr(0, fragment);
    if (query.starts_with('?')) query.remove_prefix(1);
    std::vector<std::string> args;
    while (!query.empty()) {
        const auto end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
        if (pair.empty()) continue;
        const auto equals = pair.find('=');
        args.push_back("--" + Decode(pair.substr(0, equals)));
        if (equals != std::string_view::npos) args.push_back(Decode(pair.substr(equals + 1)));
    }
    return args;
}

}  // namespace tuvik
