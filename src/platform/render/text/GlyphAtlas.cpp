#include "platform/render/text/GlyphAtlas.h"

#include <algorithm>
#include <string>

#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>

namespace tuvik {

namespace {
// Each glyph takes this much more to its right and below; the packing area starts this far in, so
// a glyph has transparent texels on every side.
constexpr int kPadding = 1;
}  // namespace

struct GlyphAtlas::Page {
    std::shared_ptr<Texture> texture = std::make_shared<Texture>();
    stbrp_context packer{};
    std::vector<stbrp_node> nodes;  // the packer's skyline, one node per column is always enough

    Page(int size, int number) : nodes(static_cast<std::size_t>(size)) {
        texture->name = "glyph atlas page " + std::to_string(number);
        texture->width = texture->height = size;
        texture->pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
        stbrp_init_target(&packer, size - kPadding, size - kPadding, nodes.data(), static_cast<int>(nodes.size()));
    }
};

GlyphAtlas::GlyphAtlas(int pageSize, int maxPages) : pageSize_(std::max(64, pageSize)), maxPages_(std::max(1, maxPages)) {}

GlyphAtlas::~GlyphAtlas() = default;

std::shared_ptr<const Texture> GlyphAtlas::page(int index) const {
    return pages_.at(static_cast<std::size_t>(index))->texture;
}

const AtlasGlyph* GlyphAtlas::Find(const GlyphKey& key) const {
    auto it = glyphs_.find(key);
    return it == glyphs_.end() ? nullptr : &it->second;
}

const AtlasGlyph* GlyphAtlas::Add(const GlyphKey& key, const GlyphBitmap& bitmap) {
    AtlasGlyph entry;
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    entry.left = bitmap.left;
    entry.top = bitmap.top;
    entry.colour = bitmap.colour;
    const bool ink = bitmap.width > 0 && bitmap.height > 0;
    if (ink) {
        if (bitmap.rgba.size() != static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 4 ||
            bitmap.width + 2 * kPadding > kMaxPictureSide || bitmap.height + 2 * kPadding > kMaxPictureSide) {
            return nullptr;
        }
        int pageIndex = 0;
        glm::ivec2 at{0};
        if (!Place(bitmap.width, bitmap.height, pageIndex, at)) {
            Reset();
            Place(bitmap.width, bitmap.height, pageIndex, at);  // an empty page takes anything that fits a page
        }
        Texture& texture = *pages_[static_cast<std::size_t>(pageIndex)]->texture;
        const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 4;
        for (int r = 0; r < bitmap.height; ++r) {
            std::copy_n(bitmap.rgba.data() + static_cast<std::size_t>(r) * rowBytes, rowBytes,
                        texture.pixels.data() + (static_cast<std::size_t>(at.y + r) * texture.width + at.x) * 4);
        }
        ++texture.generation;
        const auto size = static_cast<float>(texture.width);
        entry.page = pages_[static_cast<std::size_t>(pageIndex)]->texture;
        entry.uvMin = glm::vec2(at) / size;
        entry.uvMax = glm::vec2(at + glm::ivec2(bitmap.width, bitmap.height)) / size;
    }
    return &glyphs_.insert_or_assign(key, std::move(entry)).first->second;
}

// Only the last page is tried: the earlier ones were full for some glyph, and text mostly adds
// glyphs of one size, so little room is lost and adding stays cheap.
bool GlyphAtlas::Place(int width, int height, int& page, glm::ivec2& at) {
    stbrp_rect rect{};
    rect.w = width + kPadding;
    rect.h = height + kPadding;
    const int side = std::max({pageSize_, rect.w + kPadding, rect.h + kPadding});
    if (!pages_.empty() && side == pageSize_) {
        stbrp_pack_rects(&pages_.back()->packer, &rect, 1);
    }
    if (!rect.was_packed) {
        if (static_cast<int>(pages_.size()) == maxPages_) return false;
        pages_.push_back(std::make_unique<Page>(side, static_cast<int>(pages_.size())));
        stbrp_pack_rects(&pages_.back()->packer, &rect, 1);
        if (!rect.was_packed) return false;
    }
    page = static_cast<int>(pages_.size()) - 1;
    at = glm::ivec2(rect.x + kPadding, rect.y + kPadding);
    return true;
}

void GlyphAtlas::Reset() {
    glyphs_.clear();
    pages_.clear();
}

}  // namespace tuvik
