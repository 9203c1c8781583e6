#include "platform/ui/NumberText.h"

#include <cmath>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"

namespace tuvik::NumberText {
namespace {

std::mutex reportedMutex;
std::set<std::string, std::less<>> reported;  // the formats already refused, each said once

ProcessStateReset resetReported{"NumberText", ResetStage::Records, [] {
    std::lock_guard lock(reportedMutex);
    reported.clear();
}};

void Refuse(std::string_view format, std::string_view why) {
    {
        std::lock_guard lock(reportedMutex);
        if (!reported.emplace(format).second) return;
    }
    Log::Error("number format \"" + std::string(format) + "\" refused (" + std::string(why) +
               "): the plain number is shown");
}

template <class Number>
std::string Formatted(std::string_view format, Number value, std::string plain) {
    if (format.empty()) return plain;
    try {
        // Measured first: a width of millions would otherwise be written out in full.
        if (fmt::formatted_size(fmt::runtime(format), value) > kMaxLength) {
            Refuse(format, "it makes more than " + std::to_string(kMaxLength) + " characters");
            return plain;
        }
        return fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error& e) {
        Refuse(format, e.what());
        return plain;
    }
}

}  // namespace

std::string Float(std::string_view format, float value) { return Formatted(format, value, fmt::format("{}", value)); }

std::string Whole(std::string_view format, double value) {
    const double whole = std::floor(value);
    // Within the 64-bit integers it is one; beyond them (or not a number), where a cast would be
    // undefined, it stays a double, plainly shown with no decimals.
    if (whole >= -0x1p63 && whole < 0x1p63) {
        const auto integer = static_cast<long long>(whole);
        return Formatted(format, integer, fmt::format("{}", integer));
    }
    return Formatted(format, whole, fmt::format("{:.0f}", whole));
}

}  // namespace tuvik::NumberText
