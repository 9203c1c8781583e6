#include "platform/core/Routine.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace tuvik {

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the frame loop and the other routines go on.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine ended by an error: ") + e.what());
    } catch (...) {
        Log::Error("routine ended by an unknown error");
    }
}

}  // namespace tuvik
