#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// HarfBuzz's handle, declared so that the shaper can reach a font's shaping face without this
// header (and every user of it) needing HarfBuzz's include path.
struct hb_font_t;

namespace tuvik {

// The app's fonts in fallback order: Latin and Cyrillic, then Chinese, kana and hangul, then
// colour emoji. Each comes from a Debian package (fonts-dejavu-core, fonts-wqy-microhei,
// fonts-noto-color-emoji) and is found through fontconfig by family.
#ifdef __EMSCRIPTEN__
// The browser's build leaves the emoji out: no text of the app has one, and the font would be half
// the download.
inline constexpr std::array<std::string_view, 2> kDefaultFontFamilies = {"DejaVu Sans", "WenQuanYi Micro Hei"};
#else
inline constexpr std::array<std::string_view, 3> kDefaultFontFamilies = {
    "DejaVu Sans", "WenQuanYi Micro Hei", "Noto Color Emoji"};
#endif

// One glyph drawn at one pixel size, ready for the atlas: RGBA8 with straight alpha (as the overlay
// blends), rows from the top. A mask glyph is white with its coverage as alpha, so that a quad's
// colour tints it; a colour glyph (emoji) keeps its colours. `left` and `top` place the bitmap's
// top-left corner from the pen on the baseline (top counts upwards).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    bool colour = false;
    std::vector<std::uint8_t> rgba;
};

// The fonts text is drawn with, each loaded once: FreeType draws the glyphs, HarfBuzz shapes with
// the font's own tables (in font units, so a text shapes the same at every size).
// Main thread only.
class FontSet {
public:
    // Finds each family through fontconfig, in the order given, which is the fallback order. A
    // family that is not installed (or whose file FreeType cannot open) is one error line, and the
    // set goes on with the others.
    explicit FontSet(std::span<const std::string_view> families = kDefaultFontFamilies);
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The fonts that loaded, numbered from 0 in fallback order.
    int size() const { return static_cast<int>(fonts_.size()); }
    const std::string& family(int font) const;
    // A bitmap-only colour font (emoji), whose glyphs are drawn as they are rather than tinted.
    bool colour(int font) const;
    // The font's glyph for a code point, 0 when it has none.
    std::uint32_t GlyphFor(int font, char32_t codePoint) const;
    hb_font_t* shapingFont(int font) const;

    // Vertical metrics in em, the largest over the set's fonts, so that lines are as tall
    // whichever scripts they mix.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }

    // Draws glyph `glyph` of `font` at `pixelSize` pixels per em into `out` (whose storage is
    // reused). A colour font's bitmap is scaled from its one strike. False when FreeType cannot
    // draw the glyph; a glyph with no ink (a space) is true with an empty bitmap.
    bool Rasterise(int font, std::uint32_t glyph, int pixelSize, GlyphBitmap& out);

private:
    struct Library;
    struct Font;
    std::unique_ptr<Library> library_;  // outlives the fonts made with it
    std::vector<std::unique_ptr<Font>> fonts_;
    float ascent_ = 0;
    float descent_ = 0;
    float lineGap_ = 0;
    std::vector<std::uint8_t> strike_;  // a colour glyph's strike bitmap, before scaling
};

}  // namespace tuvik
