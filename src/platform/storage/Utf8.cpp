#include "platform/storage/Utf8.h"

#include <string>

#include <nlohmann/json.hpp>

namespace tuvik::Utf8 {

// nlohmann-json already carries a complete UTF-8 decoder (the one its serialiser checks strings
// with, error 316), so validation borrows it instead of keeping a second decoder here.
Result<void> Validate(std::string_view bytes) {
    try {
        (void)nlohmann::json(std::string(bytes)).dump();
    } catch (const nlohmann::json::type_error& e) {
        // Drop the library's "[json.exception.type_error.316] " prefix: the rest says where.
        std::string_view what = e.what();
        if (auto end = what.find("] "); end != std::string_view::npos) what.remove_prefix(end + 2);
        std::string message(what);
        if (message.rfind("incomplete", 0) == 0) {
            message += " (a sequence is cut off at the end of the " +
                       std::to_string(bytes.size()) + " bytes)";
        }
        return Error{message};
    }
    return {};
}

}  // namespace tuvik::Utf8
