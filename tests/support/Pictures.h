#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/RenderSystem.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace tuvik::test {

// The PNG bytes of a picture given row by row as RGBA.
inline std::string Png(int width, int height, const std::vector<std::uint8_t>& rgba) {
    TempDir dir;
    Frame frame{width, height, rgba};
    if (!WritePng(frame, (dir / "p.png").string())) return {};
    return ReadBytes(dir / "p.png");
}

}  // namespace tuvik::test
