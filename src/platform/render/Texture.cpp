#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace tuvik {

Result<std::shared_ptr<Texture>> DecodePng(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Error{"it holds no picture"};
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, size, &width, &height, &channels)) return Error{"not a PNG picture"};
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return Error{"its " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceed " +
                     std::to_string(kMaxPictureSide) + " on a side"};
    unsigned char* pixels = stbi_load_from_memory(data, size, &width, &height, &channels, 4);
    if (!pixels) return Error{"the PNG picture is broken (" + std::string(stbi_failure_reason()) + ")"};
    auto texture = std::make_shared<Texture>();
    texture->width = width;
    texture->height = height;
    texture->pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return texture;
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
