#include "platform/render/text/FontSet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include "platform/core/Log.h"

namespace tuvik {

struct FontSet::Library {
    FT_Library freetype = nullptr;
    ~Library() {
        if (freetype) FT_Done_FreeType(freetype);
    }
};

struct FontSet::Font {
    std::string family;
    FT_Face face = nullptr;
    hb_font_t* shaping = nullptr;
    bool colour = false;
    int strikePixels = 0;  // a colour font's bitmap size, pixels per em
    ~Font() {
        if (shaping) hb_font_destroy(shaping);
        if (face) FT_Done_Face(face);
    }
};

namespace {

struct FoundFont {
    std::string file;
    int index = 0;
};

#ifdef __EMSCRIPTEN__
// The browser's build has no fontconfig: its "configuration" is the folder the page packs each
// family's file into.
using FcConfig = const char;
FcConfig* FcInitLoadConfigAndFonts() { return "/fonts"; }
void FcConfigDestroy(FcConfig*) {}

std::optional<FoundFont> FindFamily(FcConfig* folder, const std::string& family) {
    static constexpr std::pair<std::string_view, std::string_view> kFiles[] = {
        {"DejaVu Sans", "DejaVuSans.ttf"}, {"WenQuanYi Micro Hei", "wqy-microhei.ttc"}};
    for (const auto& [name, file] : kFiles) {
        const auto path = std::filesystem::path(folder) / file;
        if (name == family && std::filesystem::is_regular_file(path)) return FoundFont{path.string(), 0};
    }
    return std::nullopt;
}

// The CJK font comes in a pack the page fetches only for the languages written in it (web/pre.js):
// for the others it is left out as planned.
bool LeftOut(const std::string& family) { return family == "WenQuanYi Micro Hei"; }
#else
bool LeftOut(const std::string&) { return false; }

// fontconfig always answers with its closest match, which is another family when the one asked
// for is not installed; only a font that really is of that family counts.
std::optional<FoundFont> FindFamily(FcConfig* config, const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    const auto* name = reinterpret_cast<const FcChar8*>(family.c_str());
    FcPatternAddString(pattern, FC_FAMILY, name);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;

    std::optional<FoundFont> found;
    bool sameFamily = false;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(value, name) == 0) sameFamily = true;
    }
    FcChar8* file = nullptr;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        int index = 0;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        found = FoundFont{reinterpret_cast<const char*>(file), index};
    }
    FcPatternDestroy(match);
    return found;
}
#endif

// Row r of a FreeType bitmap, whichever way its rows run.
const unsigned char* Row(const FT_Bitmap& bitmap, unsigned r) {
    if (bitmap.pitch >= 0) return bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
    return bitmap.buffer + static_cast<std::ptrdiff_t>(bitmap.rows - 1 - r) * -bitmap.pitch;
}

}  // namespace

FontSet::FontSet(std::span<const std::string_view> families) : library_(std::make_unique<Library>()) {
    if (FT_Error error = FT_Init_FreeType(&library_->freetype)) {
        library_->freetype = nullptr;
        Log::Error("FreeType could not be set up (error " + std::to_string(error) + "): text has no fonts");
        return;
    }
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        Log::Error("fontconfig could not be set up: text has no fonts");
        return;
    }
    for (std::string_view requested : families) {
        std::string family(requested);
        auto found = FindFamily(config, family);
        if (!found) {
            if (LeftOut(family))
                Log::Info("font \"" + family + "\" is not needed for this language: left out");
            else
                Log::Error("font \"" + family + "\" not found: text goes on with the other fonts");
            continue;
        }
        auto font = std::make_unique<Font>();
        font->family = family;
        if (FT_Error error = FT_New_Face(library_->freetype, found->file.c_str(), found->index, &font->face)) {
            font->face = nullptr;
            Log::Error("font \"" + family + "\" (" + found->file + ") could not be opened (FreeType error " +
                       std::to_string(error) + "): text goes on with the other fonts");
            continue;
        }
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(found->file.c_str());
        if (!blob) {
            Log::Error("font \"" + family + "\" (" + found->file +
                       ") could not be read for shaping: text goes on with the other fonts");
            continue;
        }
        hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(found->index));
        hb_blob_destroy(blob);
        font->shaping = hb_font_create(face);
        hb_face_destroy(face);

        // Colour emoji come as bitmaps of one size, scaled when drawn.
        FT_Face ft = font->face;
        if (FT_HAS_COLOR(ft) && !FT_IS_SCALABLE(ft) && ft->num_fixed_sizes > 0 && FT_Select_Size(ft, 0) == 0) {
            font->colour = true;
            font->strikePixels = ft->size->metrics.y_ppem;
        }

        hb_font_extents_t extents{};
        hb_font_get_h_extents(font->shaping, &extents);
        const float upem = static_cast<float>(std::max(1u, hb_face_get_upem(hb_font_get_face(font->shaping))));
        ascent_ = std::max(ascent_, static_cast<float>(extents.ascender) / upem);
        descent_ = std::max(descent_, static_cast<float>(-extents.descender) / upem);
        lineGap_ = std::max(lineGap_, static_cast<float>(extents.line_gap) / upem);
        fonts_.push_back(std::move(font));
    }
    FcConfigDestroy(config);
    // With no font at all, lines still get a height, so boxes and alignment stay sane.
    if (fonts_.empty()) {
        ascent_ = 0.8f;
        descent_ = 0.2f;
    }
}

FontSet::~FontSet() = default;

const std::string& FontSet::family(int font) const { return fonts_.at(static_cast<std::size_t>(font))->family; }

bool FontSet::colour(int font) const { return fonts_.at(static_cast<std::size_t>(font))->colour; }

hb_font_t* FontSet::shapingFont(int font) const { return fonts_.at(static_cast<std::size_t>(font))->shaping; }

std::uint32_t FontSet::GlyphFor(int font, char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(shapingFont(font), codePoint, &glyph)) return 0;
    return glyph;
}

bool FontSet::Rasterise(int fontIndex, std::uint32_t glyph, int pixelSize, GlyphBitmap& out) {
    const Font& font = *fonts_.at(static_cast<std::size_t>(fontIndex));
    FT_Face face = font.face;
    out.colour = font.colour;
    out.rgba.clear();
    if (pixelSize <= 0) return false;

    if (!font.colour) {
        // Outlines only (never a font's embedded bitmaps), hinted lightly: vertical snapping keeps
        // small text crisp while advances stay the unhinted ones the shaper placed them by.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
        if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) return false;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.width > 0) return false;
        out.width = static_cast<int>(bitmap.width);
        out.height = static_cast<int>(bitmap.rows);
        out.left = face->glyph->bitmap_left;
        out.top = face->glyph->bitmap_top;
        out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
        for (unsigned r = 0; r < bitmap.rows; ++r) {
            const unsigned char* row = Row(bitmap, r);
            std::uint8_t* dst = out.rgba.data() + static_cast<std::size_t>(r) * out.width * 4;
            for (unsigned c = 0; c < bitmap.width; ++c) {
                std::fill_n(dst + c * 4, 3, 255);
                dst[c * 4 + 3] = row[c];
            }
        }
        return true;
    }

    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR) != 0) return false;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0) {
        out.width = out.height = 0;
        return true;
    }
    if (bitmap.pixel_mode != FT_PIXEL_MODE_BGRA || font.strikePixels <= 0) return false;
    const int strikeWidth = static_cast<int>(bitmap.width);
    const int strikeHeight = static_cast<int>(bitmap.rows);
    strike_.resize(static_cast<std::size_t>(strikeWidth) * strikeHeight * 4);
    for (unsigned r = 0; r < bitmap.rows; ++r) {
        std::copy_n(Row(bitmap, r), strikeWidth * 4, strike_.data() + static_cast<std::size_t>(r) * strikeWidth * 4);
    }
    const double scale = static_cast<double>(pixelSize) / font.strikePixels;
    out.width = std::max(1, static_cast<int>(std::lround(strikeWidth * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(strikeHeight * scale)));
    out.left = static_cast<int>(std::lround(face->glyph->bitmap_left * scale));
    out.top = static_cast<int>(std::lround(face->glyph->bitmap_top * scale));
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    // FreeType's colour bitmaps are premultiplied, so every channel filters alike; the tent filter
    // has no negative lobes, so no colour ends up above its alpha.
    if (!stbir_resize_uint8_generic(strike_.data(), strikeWidth, strikeHeight, strikeWidth * 4, out.rgba.data(),
                                    out.width, out.height, out.width * 4, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
                                    STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr)) {
        return false;
    }
    // BGRA → RGBA, and back to straight alpha.
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        std::uint8_t* texel = out.rgba.data() + i;
        std::swap(texel[0], texel[2]);
        const unsigned alpha = texel[3];
        for (int c = 0; c < 3; ++c) {
            texel[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (texel[c] * 255u + alpha / 2) / alpha));
        }
    }
    return true;
}

}  // namespace tuvik
