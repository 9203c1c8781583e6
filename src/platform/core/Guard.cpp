#include "platform/core/Guard.h"

#include "platform/core/Log.h"

namespace tuvik {

void ReportFailure(const std::string& where, const char* what) noexcept {
    try {
        Log::Error(where + " failed: " + what);
    } catch (...) {
        // Out of memory while reporting: nothing more can be said.
    }
}

}  // namespace tuvik
