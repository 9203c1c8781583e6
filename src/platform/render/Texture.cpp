#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace tuvik {

namespace {

Result<std::vector<std::uint8_t>> Decode(std::string_view bytes, int& width, int& height) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Error{"it holds no picture"};
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) return Error{"not a PNG picture"};
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return Error{"its " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceed " +
                     std::to_string(kMaxPictureSide) + " on a side"};
    unsigned char* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!pixels) return Error{"the PNG picture is broken (" + std::string(stbi_failure_reason()) + ")"};
    std::vector<std::uint8_t> out(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return out;
}

}  // namespace

Result<std::shared_ptr<Texture>> DecodePng(std::string_view bytes) {
    auto texture = std::make_shared<Texture>();
    auto pixels = Decode(bytes, texture->width, texture->height);
    if (!pixels) return Error{pixels.error()};
    texture->pixels = std::move(pixels).value();
    texture->encoded = bytes;
    return texture;
}

bool HasPixels(const Texture& texture) {
    return texture.width > 0 && texture.height > 0 &&
           (texture.pixels.size() >= static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4 ||
            !texture.encoded.empty());
}

void UploadPixels(const Texture& texture, const std::function<void(const std::uint8_t*)>& upload) {
    if (!texture.pixels.empty() || texture.encoded.empty()) {
        upload(texture.pixels.data());
    } else {
        int width = 0, height = 0;
        auto again = Decode(texture.encoded, width, height);  // the same bytes decoded once already
        if (again && width == texture.width && height == texture.height) upload(again.value().data());
    }
    // Every texture is made as a mutable object (make_shared<Texture>); only the pixels of one that
    // can make them again are let go, which nobody but the renderer reads once it is drawn.
    if (texture.encoded.empty() || texture.pixels.empty()) return;
    std::vector<std::uint8_t>().swap(const_cast<Texture&>(texture).pixels);
#if defined(__GLIBC__)
    // Megabytes freed amid the heap, which the allocator would otherwise keep: back to the system.
    malloc_trim(0);
#endif
}

std::shared_ptr<const Texture> CoverageTexture(std::string name, int size, float (*coverage)(glm::vec2)) {
    auto texture = std::make_shared<Texture>();
    texture->name = std::move(name);
    texture->width = texture->height = size;
    texture->pixels.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float a = std::clamp(coverage({(x + 0.5f) / size, (y + 0.5f) / size}), 0.0f, 1.0f);
            std::uint8_t* p = &texture->pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
        }
    return texture;
}

}  // namespace tuvik
