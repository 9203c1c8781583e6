#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/storage/Result.h"

namespace tuvik {

// An RGBA8 picture in memory, rows top to bottom. The renderer uploads it once per `generation`;
// code that changes the pixels of a shared texture bumps it.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4; empty once a picture from a file is uploaded
    bool smooth = true;                // linear filtering, else nearest
    std::uint64_t generation = 0;
    // A picture from a file keeps the file's bytes, a fraction of its pixels' size: once the GPU has
    // the pixels they are let go, and decoded again only should another context need them.
    std::string encoded;
};

// Whether the renderer can have the texture's pixels: a size, and its pixels or the file's bytes.
bool HasPixels(const Texture& texture);

// The renderer's way to the pixels: calls `upload` with them (width * height * 4 bytes). A picture
// from a file then lets its pixels go, and decodes them again from its bytes when next asked.
// Main thread only, as drawing is.
void UploadPixels(const Texture& texture, const std::function<void(const std::uint8_t*)>& upload);

// Pictures come from files: a side larger than this is refused before it is decoded.
inline constexpr int kMaxPictureSide = 4096;

// A PNG file's picture (keeping the bytes as `encoded`), or what is wrong with it ("not a PNG picture", "its 5000x10 pixels exceed
// 4096 on a side", "the PNG picture is broken (...)").
Result<std::shared_ptr<Texture>> DecodePng(std::string_view bytes);

// A white square picture drawn in code, `size` pixels a side: each pixel's alpha is `coverage` of
// its centre in [0, 1]^2 (0 the top-left), clamped to [0, 1]. Tinted when drawn, it gives flat shapes
// with soft edges (panels' corners, buttons' marks) without picture files.
std::shared_ptr<const Texture> CoverageTexture(std::string name, int size, float (*coverage)(glm::vec2));

}  // namespace tuvik
