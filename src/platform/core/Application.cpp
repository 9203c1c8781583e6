#include "platform/core/Application.h"

#include "platform/core/Log.h"

namespace tuvik {

void Application::OpenURL(const std::string& address) const {
    if (urlOpener) {
        urlOpener(address);
        return;
    }
    Log::Error("OpenURL(\"" + address + "\"): nothing can open addresses here");
}

}  // namespace tuvik
