#include "platform/backends/sdl/SdlOpenUrl.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/core/Log.h"

namespace tuvik {
namespace {

// scheme ":" rest, the scheme a letter then letters, digits, "+", "-" or "."; no control characters.
bool HasScheme(const std::string& address) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto colon = address.find(':');
    if (colon == std::string::npos || colon == 0 || !letter(address[0])) return false;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = address[i];
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return std::none_of(address.begin(), address.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace

void SdlOpenUrl(const std::string& address) {
    if (!HasScheme(address)) {
        Log::Error("OpenURL: \"" + address + "\" is not an address with a scheme, so it is not opened");
        return;
    }
    if (SDL_OpenURL(address.c_str()) != 0) Log::Error("OpenURL: cannot open \"" + address + "\": " + SDL_GetError());
}

}  // namespace tuvik
