/*
 * Answers each request from a map keyed by the text and everything that shapes its layout, laying
 * out only on a miss. The first call builds the fonts, atlas and layout in that order, since each
 * needs the ones before. A returned reference holds until a later miss finds 256 entries and
 * clears the map.
 */
#include "platform/render/text/TextCache.h"

namespace tuvik {

TextCache::TextCache() = default;
TextCache::~TextCache() = default;

const LaidOutText& TextCache::Lay(std::string_view text, glm::vec2 boxPosition, glm::vec2 boxSize, const TextStyle& style) {
    if (!layout_) {
        fonts_ = std::make_unique<FontSet>();
        atlas_ = std::make_unique<GlyphAtlas>();
        layout_ = std::make_unique<TextLayout>(*fonts_, *atlas_);
    }
    // Everything the layout depends on.
    std::string key(text);
    // Keeps the text's end apart from the language: "x" with "tr" and "xt" with "r" would
    // otherwise share a key.
    key += '\0';
    key += style.language;
    for (float v : {boxPosition.x, boxPosition.y, boxSize.x, boxSize.y, style.color.r, style.color.g, style.color.b,
                    style.color.a, style.lineSpacing})
        key += ' ' + std::to_string(v);
    for (int v : {style.fontSize, style.minFontSize, static_cast<int>(style.horizontal), static_cast<int>(style.vertical),
                  static_cast<int>(style.wrap), static_cast<int>(style.bestFit)})
        key += ' ' + std::to_string(v);
    auto found = laid_.find(key);
    if (found == laid_.end()) {
        // Boxes that moved or texts that changed leave old entries behind; a frame draws few texts.
        if (laid_.size() >= 256) laid_.clear();
        found = laid_.emplace(std::move(key), layout_->Lay(text, boxPosition, boxSize, style)).first;
    }
    return found->second;
}

}  // namespace tuvik
