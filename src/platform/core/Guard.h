#pragma once
#include <exception>
#include <string>

namespace tuvik {

// Logs one error line: "<where> failed: <what>".
void ReportFailure(const std::string& where, const char* what) noexcept;

// Every call from the engine into app code goes through here: an exception ends that call with one
// error line, and the frame goes on. `where()` names the call; it is only asked on failure, so the
// calls that succeed (every Update of every frame) build no text. True when the call returned.
template <class F, class W>
bool CallGuarded(F&& call, W&& where) noexcept {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        try {
            ReportFailure(where(), e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            ReportFailure(where(), "an exception that is not a std::exception");
        } catch (...) {
        }
    }
    return false;
}

}  // namespace tuvik
