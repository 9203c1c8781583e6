#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/Texture.h"
#include "platform/render/text/FontSet.h"

namespace tuvik {

// Which glyph, drawn how big: the atlas keeps one drawing of each. Font numbers are those of the
// FontSet the atlas serves (one atlas serves one set).
struct GlyphKey {
    std::uint16_t font = 0;
    std::uint16_t pixelSize = 0;
    std::uint32_t glyph = 0;
    bool operator==(const GlyphKey&) const = default;
};

// Where a glyph's drawing lies and how it sits on the pen (see GlyphBitmap). A glyph with no ink
// (a space) has no page.
struct AtlasGlyph {
    std::shared_ptr<const Texture> page;
    glm::vec2 uvMin{0.0f};
    glm::vec2 uvMax{0.0f};
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    bool colour = false;
};

// The glyphs that text is drawn with, packed into square RGBA8 textures (pages) that overlay quads
// sample: mask glyphs white with their coverage as alpha, colour glyphs as they are. Pages are small,
// since a screen's texts take few glyphs and every page is held twice (here and by the GPU); a
// glyph larger than a page gets a page of its own, as big as it needs. Each glyph has
// at least 1 px of transparent texels around it, so that bilinear sampling never reaches a
// neighbour. A page's generation moves on whenever a glyph is drawn into it, so that the renderer
// uploads it again. Glyphs never move: when every page is full the atlas starts afresh with new
// pages, and quads made earlier keep the old pages alive for as long as they are drawn. The same
// additions give the same pixels. Main thread only.
class GlyphAtlas {
public:
    // Sizes are clamped to at least 64 px and 1 page.
    explicit GlyphAtlas(int pageSize = 256, int maxPages = 64);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    int pageSize() const { return pageSize_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    std::shared_ptr<const Texture> page(int index) const;
    std::size_t glyphCount() const { return glyphs_.size(); }

    // Null when the glyph is not in the atlas. Entries last until the atlas starts afresh.
    const AtlasGlyph* Find(const GlyphKey& key) const;
    // Stores `bitmap` as `key`'s drawing, starting afresh when every page is full. Null when the
    // bitmap is malformed or larger than a picture may be (kMaxPictureSide); the atlas is then
    // unchanged.
    const AtlasGlyph* Add(const GlyphKey& key, const GlyphBitmap& bitmap);
    // Drops every glyph and page.
    void Reset();

private:
    struct KeyHash {
        std::size_t operator()(const GlyphKey& k) const {
            return std::hash<std::uint64_t>{}((std::uint64_t{k.glyph} << 32) | (std::uint64_t{k.font} << 16) |
                                               k.pixelSize);
        }
    };
    struct Page;

    // Packs a width × height rectangle into the last page, then a new one (of its own size for one
    // larger than a page); false when all are full.
    bool Place(int width, int height, int& page, glm::ivec2& at);

    int pageSize_;
    int maxPages_;
    std::vector<std::unique_ptr<Page>> pages_;
    std::unordered_map<GlyphKey, AtlasGlyph, KeyHash> glyphs_;
};

}  // namespace tuvik
