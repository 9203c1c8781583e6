#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/text/FontSet.h"
#include "platform/render/text/GlyphAtlas.h"
#include "platform/render/text/TextShaper.h"

namespace tuvik {

enum class HorizontalAlign { Left, Centre, Right };
enum class VerticalAlign { Top, Middle, Bottom };

// How a text sits in its box. Pixels throughout.
struct TextStyle {
    float width = 0;  // the box
    float height = 0;
    int fontSize = 32;  // pixels per em, 1..kMaxFontSize
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true;  // break lines to the box's width
    // Shrinks the size, a pixel at a time down to minFontSize, until the text fits the box
    // without breaking a word: buttons show words of very different lengths in each language.
    bool bestFit = false;
    int minFontSize = 10;
    float lineSpacing = 1;  // times the fonts' own line height
    std::string language;   // BCP 47 ("tr", "ja", "zh-Hans"), for the forms a language prefers
};

// One glyph to draw: a pixel rectangle (y down from the box's top-left) and its rectangle in the
// atlas, in normalised texture coordinates (v = 0 is the atlas's first row). A colour glyph
// (emoji) is drawn as it is; a mask glyph is multiplied by the text's colour.
struct GlyphQuad {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
    bool colour = false;
};

struct TextLine {
    std::uint32_t textBegin = 0;  // the bytes of the text the line shows
    std::uint32_t textEnd = 0;
    float x = 0;  // where the line starts, after alignment
    float baseline = 0;
    float width = 0;  // without the spaces it ends with
};

struct LaidOutText {
    std::vector<GlyphQuad> quads;
    std::vector<TextLine> lines;
    int fontSize = 0;  // the size used, after best fit
    float width = 0;   // of the widest line
    float height = 0;  // of the lines, from the first's top to the last's bottom
    // Within the box at this size, no word broken in two. A text that does not fit still lays
    // out (overflowing, or at the smallest best-fit size).
    bool fits = false;
    int missingGlyphs = 0;     // characters left out: no font has them, or the atlas had no room
    std::uint64_t atlasEpoch = 0;  // lay out again when the atlas's epoch moves on
};

// Lays out text in a box: shapes it, breaks lines at spaces and between CJK characters (a word
// wider than the box breaks between its characters), honours explicit breaks, aligns each line,
// and draws the glyphs it needs into the atlas. The same text, style and atlas history give the
// same quads and atlas bytes. Main thread only.
class TextLayout {
public:
    static constexpr int kMaxFontSize = 512;

    // Both must outlive the layout; the atlas serves only this font set.
    TextLayout(FontSet& fonts, GlyphAtlas& atlas);

    LaidOutText Lay(std::string_view utf8, const TextStyle& style);

private:
    // The style's numbers, made safe: finite, not negative.
    struct Box {
        float width = 0;
        float height = 0;
        float lineSpacing = 1;
        HorizontalAlign horizontal = HorizontalAlign::Left;
        VerticalAlign vertical = VerticalAlign::Top;
    };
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
    // Emits the quads of lines_, drawing the glyphs the atlas lacks. False when the atlas filled
    // up on the way and `lastTry` is not set; with it, glyphs that find no room are left out.
    bool Place(const Box& box, int fontSize, bool lastTry, LaidOutText& out);

    FontSet& fonts_;
    GlyphAtlas& atlas_;
    TextShaper shaper_;
    ShapedText shaped_;
    std::vector<Line> lines_;
    GlyphBitmap bitmap_;
    std::vector<AtlasRect> quadRects_;  // per quad, in atlas pixels until the atlas is final
};

}  // namespace tuvik
