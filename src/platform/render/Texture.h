#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/Result.h"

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

// Pictures come from files: a side larger than this is refused before it is decoded.
inline constexpr int kMaxPictureSide = 4096;

// A PNG file's picture, or what is wrong with it ("not a PNG picture", "its 5000x10 pixels exceed
// 4096 on a side", "the PNG picture is broken (...)").
Result<std::shared_ptr<Texture>> DecodePng(std::string_view bytes);

}  // namespace tuvik
