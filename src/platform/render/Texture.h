#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tuvik {

// An RGBA8 picture in memory, rows top to bottom. The renderer uploads it once per `generation`;
// code that changes the pixels of a shared texture bumps it.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
    bool smooth = true;                // linear filtering, else nearest
    std::uint64_t generation = 0;
};

}  // namespace tuvik
