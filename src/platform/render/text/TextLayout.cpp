/*
 * Turns text into overlay quads: it shapes once, breaks lines at one size or, under best fit, at
 * smaller and smaller ones, then places the glyphs at the size settled on. Advances are per em, so
 * trying another size only rescales them. The steps share shaped_ and lines_: BreakLines must run
 * before TextHeight and Place, which read the lines of the last size tried. Only placing touches
 * the atlas, so rejected sizes draw no glyphs.
 */
#include "platform/render/text/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace tuvik {

namespace {

// Widths are sums of floats; a text measured exactly as wide as its box still fits.
constexpr float kSlack = 0.01f;

// The style's and box's numbers, made safe: finite and in range.
float Sane(float value, float fallback, float smallest, float largest) {
    // Tested first because std::clamp would let NaN through. An infinite value takes the fallback
    // too, not the nearest limit: an infinite box width becomes 0, not 1e6.
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, smallest, largest);
}

}  // namespace

TextLayout::TextLayout(FontSet& fonts, GlyphAtlas& atlas) : fonts_(fonts), atlas_(atlas), shaper_(fonts) {}

LaidOutText TextLayout::Lay(std::string_view utf8, glm::vec2 boxPosition, glm::vec2 boxSize,
                            const TextStyle& style) {
    const glm::vec2 position{Sane(boxPosition.x, 0, -1e6f, 1e6f), Sane(boxPosition.y, 0, -1e6f, 1e6f)};
    const glm::vec2 size{Sane(boxSize.x, 0, 0, 1e6f), Sane(boxSize.y, 0, 0, 1e6f)};
    const float lineSpacing = Sane(style.lineSpacing, 1, 0, 100);
    const int largest = std::clamp(style.fontSize, 1, kMaxFontSize);
    // Clamped against the already clamped largest, so the range is never inverted. Without best
    // fit the two are equal and the loop below runs once.
    const int smallest = style.bestFit ? std::clamp(style.minFontSize, 1, largest) : largest;

    shaper_.Shape(utf8, style.language, shaped_);

    LaidOutText out;
    // From 32 down to 10 this tries at most 23 sizes. The smallest is kept even when it does not
    // fit.
    for (int fontSize = largest;; --fontSize) {
        const Breaking breaking = BreakLines(static_cast<float>(fontSize), size.x, style.wrap);
        out.fontSize = fontSize;
        out.width = breaking.width;
        out.height = TextHeight(fontSize, lineSpacing);
        out.fits = !breaking.brokeWord && out.width <= size.x + kSlack && out.height <= size.y + kSlack;
        if (out.fits || fontSize <= smallest) break;
    }
    Place(position, size, style, lineSpacing, out);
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
    // Closes the line before glyph `end` and starts the next there. The caller sets contentWidth
    // first, as it becomes the line's width. Spaces at the end stay in the line's glyph and text
    // ranges but not in its width.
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

        // In a box 100 wide, a line at 80 with its spaces cannot take a word of 25. Ending the
        // line makes g the new lineBegin, so the next test can still break the word if it is wider
        // than the box. An empty line is never ended here.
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
                // Clusters of 40 in a box of 100 go two to a line. The test against lineBegin
                // gives each line at least one cluster, so a box of zero width still moves
                // forward.
                if (k > lineBegin && pen + cluster > maxWidth + kSlack) {
                    contentWidth = pen;
                    endLine(k);
                    pen = 0;
                }
                pen += cluster;
                k = clusterEnd;
            }
            // The last piece leaves its line open, so the next word may follow it there.
            contentWidth = pen;
            lineWidth = pen + spaces;
        } else {
            contentWidth = lineWidth + word;
            lineWidth += word + spaces;
        }
        g = wordEnd;
    }
    // An empty paragraph skips the loop and gets its one line, of zero width, here.
    endLine(paragraph.glyphEnd);
}

float TextLayout::LineHeight(float fontSize, float lineSpacing) const {
    return (fonts_.ascent() + fonts_.descent() + fonts_.lineGap()) * fontSize * lineSpacing;
}

// Spacing applies only between lines. With ascent 0.9, descent 0.2 and gap 0.1, three lines at
// size 20 and spacing 1 take 22 + 2 × 24 = 70. lines_ must not be empty, as its size is unsigned.
float TextLayout::TextHeight(int fontSize, float lineSpacing) const {
    const auto size = static_cast<float>(fontSize);
    return (fonts_.ascent() + fonts_.descent()) * size +
           static_cast<float>(lines_.size() - 1) * LineHeight(size, lineSpacing);
}

// Draws a glyph only when the atlas lacks it. The entry may die at the next call, since adding can
// restart the atlas, so Place copies what it needs before going on. Null means that drawing failed
// or the atlas refused the bitmap.
const AtlasGlyph* TextLayout::Glyph(const ShapedGlyph& glyph, int fontSize) {
    const GlyphKey key{glyph.font, static_cast<std::uint16_t>(fontSize), glyph.glyph};
    if (const AtlasGlyph* entry = atlas_.Find(key)) return entry;
    if (!fonts_.Rasterise(glyph.font, glyph.glyph, fontSize, bitmap_)) return nullptr;
    return atlas_.Add(key, bitmap_);
}

void TextLayout::Place(glm::vec2 boxPosition, glm::vec2 boxSize, const TextStyle& style, float lineSpacing,
                       LaidOutText& out) {
    out.missingGlyphs = shaped_.missingGlyphs;
    const auto size = static_cast<float>(out.fontSize);
    const float lineHeight = LineHeight(size, lineSpacing);
    float top = boxPosition.y;
    // Text taller than its box gives a negative shift: 70 in a box of 50 starts 10 above it and
    // ends 10 below.
    if (style.vertical == VerticalAlign::Middle) top += (boxSize.y - out.height) / 2;
    if (style.vertical == VerticalAlign::Bottom) top += boxSize.y - out.height;
    const glm::vec4 colourGlyphTint{1.0f, 1.0f, 1.0f, style.color.a};

    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        float x = boxPosition.x;
        if (style.horizontal == HorizontalAlign::Centre) x += (boxSize.x - line.width) / 2;
        if (style.horizontal == HorizontalAlign::Right) x += boxSize.x - line.width;
        // Whole pixels, so that glyphs land on texels and stay sharp.
        x = std::round(x);
        // Rounded from the line's index, not added up from rounded steps, so errors do not build
        // up: a line height of 22.4 gives steps to 22, 45 and 67.
        const float baseline = std::round(top + fonts_.ascent() * size + static_cast<float>(i) * lineHeight);
        out.lines.push_back(TextLine{line.textBegin, line.textEnd, x, baseline, line.width});

        // Right-to-left runs are drawn in reverse, each where it stands in the line.
        visual_.clear();
        for (std::uint32_t g = line.glyphBegin; g < line.glyphEnd; ++g) visual_.push_back(g);
        const auto rightToLeft = [&](std::uint32_t g) {
            return (shaped_.glyphs[g].flags & ShapedGlyph::kRightToLeft) != 0;
        };
        // With glyphs 2 to 4 right-to-left, 0 1 2 3 4 5 becomes 0 1 4 3 2 5. This waits until
        // lines are broken, because breaking works in text order.
        for (auto it = visual_.begin(); it != visual_.end();) {
            auto runEnd = std::find_if_not(it, visual_.end(), rightToLeft);
            std::reverse(it, runEnd);
            it = runEnd == it ? it + 1 : runEnd;
        }

        float pen = 0;
        for (std::uint32_t g : visual_) {
            const ShapedGlyph& glyph = shaped_.glyphs[g];
            const AtlasGlyph* entry = Glyph(glyph, out.fontSize);
            if (!entry) {
                ++out.missingGlyphs;
            } else if (entry->page) {
                OverlayQuad quad;
                // Only the drawn position is rounded, while the pen keeps its fraction: advances
                // of 7.4 put glyphs at 0, 7, 15 and 22. yOffset and top count upwards, so they are
                // subtracted.
                quad.position = {x + std::round(pen + glyph.xOffset * size) + static_cast<float>(entry->left),
                                 baseline - std::round(glyph.yOffset * size) - static_cast<float>(entry->top)};
                quad.size = {static_cast<float>(entry->width), static_cast<float>(entry->height)};
                quad.color = entry->colour ? colourGlyphTint : style.color;
                quad.texture = entry->page;
                quad.uvMin = entry->uvMin;
                quad.uvMax = entry->uvMax;
                out.quads.push_back(std::move(quad));
            }
            // Moves on for missing and inkless glyphs too, so the line keeps the width it was
            // measured and aligned with.
            pen += glyph.advance * size;
        }
    }
}

}  // namespace tuvik
