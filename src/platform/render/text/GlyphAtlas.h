#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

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

struct AtlasRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const AtlasRect&) const = default;
};

// Where a glyph's drawing lies in the atlas and how it sits on the pen (see GlyphBitmap). A glyph
// with no ink (a space) has an empty rectangle.
struct AtlasGlyph {
    AtlasRect rect;
    int left = 0;
    int top = 0;
    bool colour = false;
};

// The glyphs that text is drawn with, in one square RGBA8 image with premultiplied alpha that the
// renderer uploads as one texture: mask glyphs white at their coverage, colour glyphs as they are.
// Glyphs are packed on shelves with 1 px of transparent padding around each, so that bilinear
// sampling never reaches a neighbour. When full, the image doubles (up to its largest size),
// keeping every glyph where it was; when full at its largest size, the owner resets it and draws
// what it needs again. The same additions give the same bytes.
class GlyphAtlas {
public:
    // Sizes are clamped to at least 16 px, and the largest to at least the first.
    explicit GlyphAtlas(int size = 1024, int maxSize = 2048);

    int size() const { return size_; }
    int maxSize() const { return maxSize_; }
    // size() × size() texels, 4 bytes each, from the top row down.
    std::span<const std::uint8_t> pixels() const { return pixels_; }

    // Counts every change of the pixels: the renderer uploads again when it differs from the
    // value it last uploaded.
    std::uint64_t generation() const { return generation_; }
    // Counts the changes that move or drop glyphs (growth, reset): normalised texture coordinates
    // taken at an older epoch are stale, and text laid out then must be laid out again.
    std::uint64_t epoch() const { return epoch_; }
    // What changed since the last MarkUploaded(): the union of the rectangles drawn, the whole
    // image after growth or a reset, nullopt when nothing did.
    std::optional<AtlasRect> dirty() const { return dirty_; }
    void MarkUploaded() { dirty_.reset(); }

    const AtlasGlyph* Find(const GlyphKey& key) const;
    // Stores `bitmap` as `key`'s drawing, growing the image when it must. Nullptr when it does
    // not fit even at the largest size (the atlas is then unchanged).
    const AtlasGlyph* Add(const GlyphKey& key, const GlyphBitmap& bitmap);
    // Drops every glyph and clears the image, keeping its current size.
    void Reset();
    std::size_t glyphCount() const { return glyphs_.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const GlyphKey& k) const {
            return std::hash<std::uint64_t>{}((std::uint64_t{k.glyph} << 32) | (std::uint64_t{k.font} << 16) |
                                               k.pixelSize);
        }
    };
    struct Shelf {
        int y = 0;
        int height = 0;
        int used = 0;  // width taken from the left
    };

    std::optional<AtlasRect> Place(int width, int height);
    void Grow();
    void MarkDirty(const AtlasRect& rect);

    int size_;
    int maxSize_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    std::unordered_map<GlyphKey, AtlasGlyph, KeyHash> glyphs_;
    std::uint64_t generation_ = 0;
    std::uint64_t epoch_ = 0;
    std::optional<AtlasRect> dirty_;
};

}  // namespace tuvik
