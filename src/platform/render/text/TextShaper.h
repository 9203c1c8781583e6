#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/render/text/FontSet.h"

struct hb_buffer_t;
struct hb_language_impl_t;

namespace tuvik {

// One shaped glyph. Positions are in em (multiply by the pixel size), so a text is shaped once
// for every size it may be drawn at.
struct ShapedGlyph {
    enum Flags : std::uint8_t {
        kClusterStart = 1,  // the first glyph of a character as the reader sees it (base, marks, sequence)
        kBreakBefore = 2,   // a line may start here (after spaces, between CJK characters)
        kSpace = 4,         // a breaking space, which hangs past the end of a line
        kRightToLeft = 8,   // of a run shaped right to left, drawn in reverse of the order here
    };
    std::uint32_t glyph = 0;
    std::uint16_t font = 0;
    std::uint8_t flags = 0;
    std::uint32_t textOffset = 0;  // byte offset in the UTF-8 text of the character it draws
    float advance = 0;
    float xOffset = 0;
    float yOffset = 0;  // upwards
};

// The text between explicit line breaks.
struct ShapedParagraph {
    std::uint32_t glyphBegin = 0;
    std::uint32_t glyphEnd = 0;
    std::uint32_t textBegin = 0;  // bytes
    std::uint32_t textEnd = 0;
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;  // in reading order (of the text, not yet of the eye)
    std::vector<ShapedParagraph> paragraphs;  // at least one
    int missingGlyphs = 0;  // characters that no font could draw, left out
};

// Turns UTF-8 into glyphs: bytes that are not UTF-8 read as U+FFFD; "\n" (also "\r\n", "\r",
// U+2028, U+2029) breaks the line; tabs are spaces; other control characters are dropped. Each
// character (a base with its combining marks and variation selectors, or an emoji sequence with
// its joiners, skin tones, keycaps and tags, or a flag's pair) goes whole to the first font that
// has its base, emoji presentations to the colour font first. Runs of one font and one script
// are shaped with HarfBuzz in the script's direction, with the script and the given language (a
// BCP 47 tag such as "tr", "ja", "zh-Hant"; empty for none), so that language-specific forms
// apply. Paragraphs run left to right; a right-to-left run's glyphs are reversed when drawn.
// Main thread only.
class TextShaper {
public:
    // Texts longer than this are shaped up to here (an interface text is a few hundred bytes).
    static constexpr std::size_t kMaxTextBytes = 1 << 16;

    explicit TextShaper(const FontSet& fonts);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    // Shapes into `out`, reusing its storage.
    void Shape(std::string_view utf8, std::string_view language, ShapedText& out);

private:
    enum class Kind : std::uint8_t { Text, LineBreak, Dropped };
    struct Cluster {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        int font = -1;
        std::uint32_t script = 0;  // an hb_script_t
    };

    void Decode(std::string_view utf8);
    void ShapeParagraph(std::uint32_t begin, std::uint32_t end, ShapedText& out);
    void FindClusters(std::uint32_t begin, std::uint32_t end);
    int FontFor(const Cluster& cluster) const;
    void ResolveScripts();
    void FindBreaks();
    void ShapeRun(std::size_t firstCluster, std::size_t endCluster, ShapedText& out);
    void MarkBreaks(std::size_t firstGlyph, ShapedText& out);

    const FontSet& fonts_;
    hb_buffer_t* buffer_;
    const hb_language_impl_t* language_ = nullptr;  // of the text being shaped
    std::vector<float> emPerUnit_;  // per font
    // The decoded text, with where each code point starts in the UTF-8 and what it is.
    std::vector<std::uint32_t> codePoints_;
    std::vector<std::uint32_t> offsets_;
    std::vector<Kind> kinds_;
    std::vector<Cluster> clusters_;  // of the paragraph being shaped
    std::vector<bool> breakBefore_;  // per cluster: a line may start with it
    // Per glyph: the index of its cluster's first code point, and whether its run is right to left.
    std::vector<std::uint32_t> glyphCodePoint_;
    std::vector<bool> rightToLeft_;
};

}  // namespace tuvik
