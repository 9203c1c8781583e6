#include "platform/render/text/GlyphAtlas.h"

#include <algorithm>

namespace tuvik {

namespace {
constexpr int kPadding = 1;
// New shelves are this much taller than their first glyph needs, rounded up, so that glyphs of
// nearly the same height (x-height, ascenders, descenders) share them.
constexpr int kShelfStep = 4;
}  // namespace

GlyphAtlas::GlyphAtlas(int size, int maxSize)
    : size_(std::max(16, size)),
      maxSize_(std::max(size_, maxSize)),
      pixels_(static_cast<std::size_t>(size_) * size_ * 4, 0),
      dirty_(AtlasRect{0, 0, size_, size_}) {}

const AtlasGlyph* GlyphAtlas::Find(const GlyphKey& key) const {
    auto it = glyphs_.find(key);
    return it == glyphs_.end() ? nullptr : &it->second;
}

const AtlasGlyph* GlyphAtlas::Add(const GlyphKey& key, const GlyphBitmap& bitmap) {
    AtlasGlyph entry{{}, bitmap.left, bitmap.top, bitmap.colour};
    const bool ink = bitmap.width > 0 && bitmap.height > 0 &&
                     bitmap.rgba.size() == static_cast<std::size_t>(bitmap.width) * bitmap.height * 4;
    if (ink) {
        if (bitmap.width + 2 * kPadding > maxSize_ || bitmap.height + 2 * kPadding > maxSize_) return nullptr;
        auto rect = Place(bitmap.width, bitmap.height);
        while (!rect && size_ < maxSize_) {
            Grow();
            rect = Place(bitmap.width, bitmap.height);
        }
        if (!rect) return nullptr;
        entry.rect = *rect;
        const std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 4;
        for (int r = 0; r < bitmap.height; ++r) {
            std::copy_n(bitmap.rgba.data() + r * rowBytes, rowBytes,
                        pixels_.data() + (static_cast<std::size_t>(rect->y + r) * size_ + rect->x) * 4);
        }
        ++generation_;
        MarkDirty(*rect);
    }
    return &glyphs_.insert_or_assign(key, entry).first->second;
}

std::optional<AtlasRect> GlyphAtlas::Place(int width, int height) {
    const int needWidth = width + kPadding;
    const int needHeight = height + kPadding;
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_) {
        if (shelf.height >= needHeight && size_ - shelf.used >= needWidth && (!best || shelf.height < best->height)) {
            best = &shelf;
        }
    }
    if (!best) {
        const int top = shelves_.empty() ? kPadding : shelves_.back().y + shelves_.back().height;
        const int shelfHeight = std::min((needHeight + kShelfStep - 1) / kShelfStep * kShelfStep, size_ - top);
        if (shelfHeight < needHeight || size_ - kPadding < needWidth) return std::nullopt;
        best = &shelves_.emplace_back(Shelf{top, shelfHeight, kPadding});
    }
    AtlasRect rect{best->used, best->y, width, height};
    best->used += needWidth;
    return rect;
}

// Doubling keeps every texel where it was, so cached glyphs stay valid in pixels; only their
// normalised coordinates change, which the epoch tells.
void GlyphAtlas::Grow() {
    const int grown = std::min(size_ * 2, maxSize_);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(grown) * grown * 4, 0);
    for (int r = 0; r < size_; ++r) {
        std::copy_n(pixels_.data() + static_cast<std::size_t>(r) * size_ * 4, static_cast<std::size_t>(size_) * 4,
                    pixels.data() + static_cast<std::size_t>(r) * grown * 4);
    }
    pixels_ = std::move(pixels);
    size_ = grown;
    ++generation_;
    ++epoch_;
    dirty_ = AtlasRect{0, 0, size_, size_};
}

void GlyphAtlas::Reset() {
    glyphs_.clear();
    shelves_.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    ++generation_;
    ++epoch_;
    dirty_ = AtlasRect{0, 0, size_, size_};
}

void GlyphAtlas::MarkDirty(const AtlasRect& rect) {
    if (!dirty_) {
        dirty_ = rect;
        return;
    }
    const int x0 = std::min(dirty_->x, rect.x);
    const int y0 = std::min(dirty_->y, rect.y);
    const int x1 = std::max(dirty_->x + dirty_->width, rect.x + rect.width);
    const int y1 = std::max(dirty_->y + dirty_->height, rect.y + rect.height);
    dirty_ = AtlasRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace tuvik
