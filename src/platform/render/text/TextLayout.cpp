#include "platform/render/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace tuvik {

namespace {

// Widths are sums of floats; a text measured exactly as wide as its box still fits.
constexpr float kSlack = 0.01f;

float Sane(float value, float fallback, float largest) {
    if (!std::isfinite(value) || value < 0) return fallback;
    return std::min(value, largest);
}

}  // namespace

TextLayout::TextLayout(FontSet& fonts, GlyphAtlas& atlas) : fonts_(fonts), atlas_(atlas), shaper_(fonts) {}

LaidOutText TextLayout::Lay(std::string_view utf8, const TextStyle& style) {
    Box box;
    box.width = Sane(style.width, 0, 1e6f);
    box.height = Sane(style.height, 0, 1e6f);
    box.lineSpacing = Sane(style.lineSpacing, 1, 100);
    box.horizontal = style.horizontal;
    box.vertical = style.vertical;
    const int largest = std::clamp(style.fontSize, 1, kMaxFontSize);
    const int smallest = style.bestFit ? std::clamp(style.minFontSize, 1, largest) : largest;

    shaper_.Shape(utf8, style.language, shaped_);

    LaidOutText out;
    for (int size = largest;; --size) {
        const Breaking breaking = BreakLines(static_cast<float>(size), box.width, style.wrap);
        out.fontSize = size;
        out.width = breaking.width;
        out.height = TextHeight(size, box.lineSpacing);
        out.fits = !breaking.brokeWord && out.width <= box.width + kSlack && out.height <= box.height + kSlack;
        if (out.fits || size <= smallest) break;
    }
    // A full atlas starts afresh once; what this one text cannot fit in an empty atlas is left out.
    if (!Place(box, out.fontSize, false, out)) {
        atlas_.Reset();
        Place(box, out.fontSize, true, out);
    }
    const auto atlasSize = static_cast<float>(atlas_.size());
    for (std::size_t i = 0; i < out.quads.size(); ++i) {
        const AtlasRect& rect = quadRects_[i];
        GlyphQuad& quad = out.quads[i];
        quad.u0 = static_cast<float>(rect.x) / atlasSize;
        quad.v0 = static_cast<float>(rect.y) / atlasSize;
        quad.u1 = static_cast<float>(rect.x + rect.width) / atlasSize;
        quad.v1 = static_cast<float>(rect.y + rect.height) / atlasSize;
    }
    out.atlasEpoch = atlas_.epoch();
    return out;
}

TextLayout::Breaking TextLayout::BreakLines(float fontSize, float maxWidth, bool wrap) {
    lines_.clear();
    Breaking result;
    for (const ShapedParagraph& paragraph : shaped_.paragraphs) BreakParagraph(paragraph, fontSize, maxWidth, wrap, result);
    return result;
}

// Greedy: each word goes on the line if it fits, spaces after it hanging past the end; a word
// wider than the whole box breaks between its characters.
void TextLayout::BreakParagraph(const ShapedParagraph& paragraph, float fontSize, float maxWidth, bool wrap,
                                Breaking& result) {
    const auto& glyphs = shaped_.glyphs;
    const auto advance = [&](std::uint32_t g) { return glyphs[g].advance * fontSize; };
    std::uint32_t lineBegin = paragraph.glyphBegin;
    std::uint32_t lineText = paragraph.textBegin;
    float lineWidth = 0;     // with the spaces the line ends with so far
    float contentWidth = 0;  // without them
    const auto endLine = [&](std::uint32_t end) {
        const std::uint32_t textEnd = end < paragraph.glyphEnd ? glyphs[end].textOffset : paragraph.textEnd;
        lines_.push_back(Line{lineBegin, end, lineText, textEnd, contentWidth});
        result.width = std::max(result.width, contentWidth);
        lineBegin = end;
        lineText = textEnd;
        lineWidth = contentWidth = 0;
    };

    for (std::uint32_t g = paragraph.glyphBegin; g < paragraph.glyphEnd;) {
        std::uint32_t wordEnd = g + 1;
        while (wordEnd < paragraph.glyphEnd && !(glyphs[wordEnd].flags & ShapedGlyph::kBreakBefore)) ++wordEnd;
        std::uint32_t contentEnd = wordEnd;
        while (contentEnd > g && (glyphs[contentEnd - 1].flags & ShapedGlyph::kSpace)) --contentEnd;
        float word = 0;
        for (std::uint32_t k = g; k < contentEnd; ++k) word += advance(k);
        float spaces = 0;
        for (std::uint32_t k = contentEnd; k < wordEnd; ++k) spaces += advance(k);

        if (wrap && g > lineBegin && lineWidth + word > maxWidth + kSlack) endLine(g);
        if (wrap && g == lineBegin && word > maxWidth + kSlack) {
            result.brokeWord = true;
            float pen = 0;
            for (std::uint32_t k = g; k < contentEnd;) {
                std::uint32_t clusterEnd = k + 1;
                while (clusterEnd < contentEnd && !(glyphs[clusterEnd].flags & ShapedGlyph::kClusterStart)) {
                    ++clusterEnd;
                }
                float cluster = 0;
                for (std::uint32_t c = k; c < clusterEnd; ++c) cluster += advance(c);
                if (k > lineBegin && pen + cluster > maxWidth + kSlack) {
                    contentWidth = pen;
                    endLine(k);
                    pen = 0;
                }
                pen += cluster;
                k = clusterEnd;
            }
            contentWidth = pen;
            lineWidth = pen + spaces;
        } else {
            contentWidth = lineWidth + word;
            lineWidth += word + spaces;
        }
        g = wordEnd;
    }
    endLine(paragraph.glyphEnd);
}

float TextLayout::LineHeight(float fontSize, float lineSpacing) const {
    return (fonts_.ascent() + fonts_.descent() + fonts_.lineGap()) * fontSize * lineSpacing;
}

float TextLayout::TextHeight(int fontSize, float lineSpacing) const {
    const auto size = static_cast<float>(fontSize);
    return (fonts_.ascent() + fonts_.descent()) * size +
           static_cast<float>(lines_.size() - 1) * LineHeight(size, lineSpacing);
}

bool TextLayout::Place(const Box& box, int fontSize, bool lastTry, LaidOutText& out) {
    out.quads.clear();
    out.lines.clear();
    out.missingGlyphs = shaped_.missingGlyphs;
    quadRects_.clear();
    const auto size = static_cast<float>(fontSize);
    const float lineHeight = LineHeight(size, box.lineSpacing);
    float top = 0;
    if (box.vertical == VerticalAlign::Middle) top = (box.height - out.height) / 2;
    if (box.vertical == VerticalAlign::Bottom) top = box.height - out.height;

    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        float x = 0;
        if (box.horizontal == HorizontalAlign::Centre) x = (box.width - line.width) / 2;
        if (box.horizontal == HorizontalAlign::Right) x = box.width - line.width;
        // Whole pixels, so that glyphs land on texels and stay sharp.
        x = std::round(x);
        const float baseline = std::round(top + fonts_.ascent() * size + static_cast<float>(i) * lineHeight);
        out.lines.push_back(TextLine{line.textBegin, line.textEnd, x, baseline, line.width});

        float pen = 0;
        for (std::uint32_t g = line.glyphBegin; g < line.glyphEnd; ++g) {
            const ShapedGlyph& glyph = shaped_.glyphs[g];
            const GlyphKey key{glyph.font, static_cast<std::uint16_t>(fontSize), glyph.glyph};
            const AtlasGlyph* entry = atlas_.Find(key);
            if (!entry && fonts_.Rasterise(glyph.font, glyph.glyph, fontSize, bitmap_)) {
                entry = atlas_.Add(key, bitmap_);
                if (!entry && !lastTry) return false;
            }
            if (!entry) {
                ++out.missingGlyphs;
            } else if (entry->rect.width > 0) {
                GlyphQuad quad;
                quad.x = x + std::round(pen + glyph.xOffset * size) + static_cast<float>(entry->left);
                quad.y = baseline - std::round(glyph.yOffset * size) - static_cast<float>(entry->top);
                quad.width = static_cast<float>(entry->rect.width);
                quad.height = static_cast<float>(entry->rect.height);
                quad.colour = entry->colour;
                out.quads.push_back(quad);
                quadRects_.push_back(entry->rect);
            }
            pen += glyph.advance * size;
        }
    }
    return true;
}

}  // namespace tuvik
