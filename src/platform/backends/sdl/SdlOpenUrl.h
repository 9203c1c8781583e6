#pragma once
#include <string>

namespace tuvik {

// The desktop's Application::urlOpener: hands the address to the desktop's own handler through
// SDL_OpenURL (xdg-open, started directly, never through a shell). Only an address with a scheme
// ("https:", "mailto:") is handed on, so that none reads as an option of the handler; one refused
// or that cannot be opened is one error line.
void SdlOpenUrl(const std::string& address);

}  // namespace tuvik
