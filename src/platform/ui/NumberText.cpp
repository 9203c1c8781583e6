#include "platform/ui/NumberText.h"

#include <cmath>
#include <mutex>
#include <set>

#include <fmt/compile.h>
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

// Formatted once, into a buffer on the stack: a result past kMaxLength is counted, not kept (a width of
// millions is never written out), and the plain form is made only when the format is refused.
template <class Number, class Plain>
std::string Formatted(std::string_view format, Number value, Plain plain) {
    if (format.empty()) return plain();
    try {
        char text[kMaxLength];
        const auto written = fmt::format_to_n(text, kMaxLength, fmt::runtime(format), value);
        if (written.size > kMaxLength) {
            Refuse(format, "it makes more than " + std::to_string(kMaxLength) + " characters");
            return plain();
        }
        return std::string(text, written.size);
    } catch (const fmt::format_error& e) {
        Refuse(format, e.what());
        return plain();
    }
}

}  // namespace

std::string Float(std::string_view format, float value) {
    return Formatted(format, value, [value] { return fmt::format(FMT_COMPILE("{}"), value); });
}

std::string Whole(std::string_view format, double value) {
    const double whole = std::floor(value);
    // Within the 64-bit integers it is one; beyond them (or not a number), where a cast would be
    // undefined, it stays a double, plainly shown with no decimals.
    if (whole >= -0x1p63 && whole < 0x1p63) {
        const auto integer = static_cast<long long>(whole);
        return Formatted(format, integer, [integer] { return fmt::format(FMT_COMPILE("{}"), integer); });
    }
    return Formatted(format, whole, [whole] { return fmt::format(FMT_COMPILE("{:.0f}"), whole); });
}

}  // namespace tuvik::NumberText
