#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Overlay.h"
#include "platform/render/text/FontSet.h"
#include "platform/render/text/GlyphAtlas.h"
#include "platform/render/text/TextShaper.h"

namespace tuvik {

enum class HorizontalAlign { Left, Centre, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// How a text sits in its box. Pixels throughout.
struct TextStyle {
    int fontSize = 32;  // pixels per em, 1..kMaxFontSize; the largest size under best fit
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true;  // break lines to the box's width
    // Shrinks the size, a pixel at a time down to minFontSize, until the text fits the box
    // without breaking a word: buttons show words of very different lengths in each language.
    bool bestFit = false;
    int minFontSize = 10;
    float lineSpacing = 1;  // times the fonts' own line height
    // Tints mask glyphs; colour glyphs (emoji) take only its alpha.
    glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
    std::string language;  // BCP 47 ("tr", "ja", "zh-Hans"), for the forms a language prefers
};

struct TextLine {
    std::uint32_t textBegin = 0;  // the bytes of the text the line shows
    std::uint32_t textEnd = 0;
    float x = 0;  // where the line starts, after alignment (screen pixels)
    float baseline = 0;
    float width = 0;  // without the spaces it ends with
};

struct LaidOutText {
    // Ready for RenderSystem::AddOverlay, in drawing order. They hold the atlas pages they sample,
    // so they stay drawable whatever the atlas does later.
    std::vector<OverlayQuad> quads;
    std::vector<TextLine> lines;  // at least one
    int fontSize = 0;  // the size used, after best fit
    float width = 0;   // of the widest line
    float height = 0;  // of the lines, from the first's top to the last's bottom
    // Within the box at this size, no word broken in two. A text that does not fit still lays
    // out (overflowing, or at the smallest best-fit size).
    bool fits = false;
    int missingGlyphs = 0;  // characters left out: no font has them, or a glyph could not be drawn
};

// Lays out text in a box: shapes it, breaks lines at spaces and between CJK characters (a word
// wider than the box breaks between its characters), honours explicit breaks, aligns each line,
// and draws the glyphs it needs into the atlas. Bytes that are not UTF-8 show as U+FFFD. The same
// text, box, style and atlas history give the same quads and atlas pixels. Main thread only.
class TextLayout {
public:
    static constexpr int kMaxFontSize = 512;

    // Both must outlive the layout; the atlas serves only this font set.
    TextLayout(FontSet& fonts, GlyphAtlas& atlas);

    // The box is in screen pixels, y down from the top-left, as overlay quads are.
    LaidOutText Lay(std::string_view utf8, glm::vec2 boxPosition, glm::vec2 boxSize, const TextStyle& style);

private:
    struct Line {
        std::uint32_t glyphBegin = 0;
        std::uint32_t glyphEnd = 0;
        std::uint32_t textBegin = 0;
        std::uint32_t textEnd = 0;
        float width = 0;
    };
    struct Breaking {
        float width = 0;  // of the widest line
        bool brokeWord = false;
    };

    // Fills lines_ for the text at this size.
    Breaking BreakLines(float fontSize, float maxWidth, bool wrap);
    void BreakParagraph(const ShapedParagraph& paragraph, float fontSize, float maxWidth, bool wrap, Breaking& result);
    float LineHeight(float fontSize, float lineSpacing) const;
    float TextHeight(int fontSize, float lineSpacing) const;  // of lines_
    // Emits the quads of lines_, drawing the glyphs the atlas lacks.
    void Place(glm::vec2 boxPosition, glm::vec2 boxSize, const TextStyle& style, float lineSpacing, LaidOutText& out);
    const AtlasGlyph* Glyph(const ShapedGlyph& glyph, int fontSize);

    FontSet& fonts_;
    GlyphAtlas& atlas_;
    TextShaper shaper_;
    ShapedText shaped_;
    std::vector<Line> lines_;
    std::vector<std::uint32_t> visual_;  // a line's glyphs in the order they are drawn
    GlyphBitmap bitmap_;
};

}  // namespace tuvik
