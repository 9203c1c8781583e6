// Fonts, shaping and glyph drawing with the fonts the app ships with (Debian's DejaVu Sans,
// WenQuanYi Micro Hei and Noto Color Emoji, found through fontconfig).
#include "platform/render/text/TextShaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/text/FontSet.h"

namespace tuvik {
namespace {

// Turns strings into glyphs and checks which font each came from, its place in the text, its
// flags, and whether it draws. A shaped glyph carries a font index and a glyph number, and those
// two go back to the same font set to be rasterised, so shaper and rasteriser must share one set.
// This one is built on first use and shared by the tests, except the one that needs a family to be
// missing. The index is the font's place in the fallback order, which several tests rely on as a
// plain number.
FontSet& Fonts() {
    static FontSet fonts;
    return fonts;
}

// Starts at byte 3 and steps by 4 to read only alpha. Any alpha above zero counts, so soft edges
// are included.
int InkedPixels(const GlyphBitmap& bitmap) {
    int count = 0;
    for (std::size_t i = 3; i < bitmap.rgba.size(); i += 4) count += bitmap.rgba[i] > 0;
    return count;
}

TEST(FontSetTest, FindsTheThreeFamiliesInFallbackOrder) {
    ASSERT_EQ(Fonts().size(), 3);
    EXPECT_EQ(Fonts().family(0), "DejaVu Sans");
    EXPECT_EQ(Fonts().family(1), "WenQuanYi Micro Hei");
    EXPECT_EQ(Fonts().family(2), "Noto Color Emoji");
    EXPECT_FALSE(Fonts().colour(0));
    EXPECT_TRUE(Fonts().colour(2));
}

TEST(FontSetTest, AMissingFamilyIsOneErrorLineAndTheOthersStillDraw) {
    // Has to exist before the font set is built, since the error is logged during construction.
    Log::Capture log;
    const std::string_view families[] = {"No Such Family", "DejaVu Sans"};
    FontSet fonts(families);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("\"No Such Family\""), std::string::npos) << log.lines()[0].text;
    // A missing family leaves no empty slot: the next one found moves up to index 0.
    ASSERT_EQ(fonts.size(), 1);
    EXPECT_EQ(fonts.family(0), "DejaVu Sans");

    TextShaper shaper(fonts);
    ShapedText shaped;
    shaper.Shape("A你", "", shaped);  // no Chinese font in this set
    EXPECT_EQ(shaped.glyphs.size(), 1u);
    EXPECT_EQ(shaped.missingGlyphs, 1);
}

TEST(TextShaperTest, ALatinWordGivesOneAdvancingGlyphPerLetter) {
    TextShaper shaper(Fonts());
    ShapedText shaped;
    shaper.Shape("Tuvik", "en", shaped);
    ASSERT_EQ(shaped.glyphs.size(), 5u);
    ASSERT_EQ(shaped.paragraphs.size(), 1u);
    for (std::size_t i = 0; i < shaped.glyphs.size(); ++i) {
        const ShapedGlyph& glyph = shaped.glyphs[i];
        EXPECT_EQ(glyph.font, 0);
        EXPECT_NE(glyph.glyph, 0u);
        // Offsets count bytes. They equal the letter's index here only because each of these
        // letters is one byte long.
        EXPECT_EQ(glyph.textOffset, i);
        // Advances are in units of the font size, so a shaped text can be laid out at any size:
        // 0.5 at 30 px is 15 px.
        EXPECT_GT(glyph.advance, 0.2f);  // em
        EXPECT_LT(glyph.advance, 1.0f);
        EXPECT_TRUE(glyph.flags & ShapedGlyph::kClusterStart);
        // Holds for the first letter too: the start of a text is not marked as a place to break.
        EXPECT_FALSE(glyph.flags & ShapedGlyph::kBreakBefore);
    }
}

// Each script goes to the font that has it, and its glyphs have ink.
TEST(TextShaperTest, EachScriptDrawsFromItsFont) {
    struct Case {
        std::string text;
        std::string language;
        std::string family;
    };
    const Case cases[] = {
        {"Ben hangi hayvanım? İĞŞÇÖÜ", "tr", "DejaVu Sans"},
        {"Какое я животное", "ru", "DejaVu Sans"},
        {"我是什么动物", "zh-Hans", "WenQuanYi Micro Hei"},
        {"我是什麼動物", "zh-Hant", "WenQuanYi Micro Hei"},
        {"ぼくは どうぶつ", "ja", "WenQuanYi Micro Hei"},
        {"나는 어떤 동물일까", "ko", "WenQuanYi Micro Hei"},
    };
    TextShaper shaper(Fonts());
    ShapedText shaped;
    GlyphBitmap bitmap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The same result object is filled again for each case, so the glyphs and the missing
        // count must be those of this call alone.
        shaper.Shape(c.text, c.language, shaped);
        EXPECT_EQ(shaped.missingGlyphs, 0);
        ASSERT_FALSE(shaped.glyphs.empty());
        for (const ShapedGlyph& glyph : shaped.glyphs) {
            // A space has no ink, so it would fail the pixel count below.
            if (glyph.flags & ShapedGlyph::kSpace) continue;
            EXPECT_EQ(Fonts().family(glyph.font), c.family);
            ASSERT_TRUE(Fonts().Rasterise(glyph.font, glyph.glyph, 24, bitmap));
            EXPECT_FALSE(bitmap.colour);
            EXPECT_GT(InkedPixels(bitmap), 10) << "at byte " << glyph.textOffset;
            // Mask glyphs are white; the quad's colour tints them.
            for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4) ASSERT_EQ(bitmap.rgba[i], 255);
        }
    }
}

TEST(TextShaperTest, MixedScriptsSwitchFontPerCharacter) {
    TextShaper shaper(Fonts());
    ShapedText shaped;
    shaper.Shape("Hi 你好", "", shaped);
    ASSERT_EQ(shaped.glyphs.size(), 5u);
    // The space stays with the Latin font, and only the two ideographs fall through to the second
    // one.
    const int expected[] = {0, 0, 0, 1, 1};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(shaped.glyphs[i].font, expected[i]) << i;
    // A line may start after the space and between the two ideographs.
    EXPECT_TRUE(shaped.glyphs[3].flags & ShapedGlyph::kBreakBefore);
    // No space is needed here: the break is allowed simply because both neighbours are ideographs.
    // Inside "Hi" it is not.
    EXPECT_TRUE(shaped.glyphs[4].flags & ShapedGlyph::kBreakBefore);
    EXPECT_FALSE(shaped.glyphs[1].flags & ShapedGlyph::kBreakBefore);
}

// Every text of the app's translation table, in all its languages, has a glyph for every character.
TEST(TextShaperTest, EveryTranslatedTextHasAllItsGlyphs) {
    auto table = Assets::Json("languages");
    // Stops the test here if the table didn't load, because the loops below read through it.
    ASSERT_TRUE(table && table->contains("Languages"));
    TextShaper shaper(Fonts());
    ShapedText shaped;
    int texts = 0;
    for (const auto& language : (*table)["Languages"]) {
        for (const auto& entry : language["translations"]) {
            const std::string text = entry["translation"].get<std::string>();
            shaper.Shape(text, language["languageId"].get<std::string>(), shaped);
            EXPECT_EQ(shaped.missingGlyphs, 0) << language["languageId"] << ": " << text;
            ++texts;
        }
    }
    // A floor of 390 texts, so that an empty or shortened table can't pass by giving the loops
    // nothing to check.
    EXPECT_GE(texts, 13 * 30);
}

TEST(TextShaperTest, EmojiDrawInColourScaledToTheSize) {
    TextShaper shaper(Fonts());
    ShapedText shaped;
    shaper.Shape("🐶", "", shaped);
    ASSERT_EQ(shaped.glyphs.size(), 1u);
    const ShapedGlyph glyph = shaped.glyphs[0];
    EXPECT_EQ(Fonts().family(glyph.font), "Noto Color Emoji");
    for (int size : {20, 64}) {
        SCOPED_TRACE(size);
        GlyphBitmap bitmap;
        ASSERT_TRUE(Fonts().Rasterise(glyph.font, glyph.glyph, size, bitmap));
        EXPECT_TRUE(bitmap.colour);
        // The drawn height must be near the size asked for, not that of a fixed bitmap: 16 to 30
        // px at size 20, and 51 to 96 px at size 64.
        EXPECT_GE(bitmap.height, size * 8 / 10);
        EXPECT_LE(bitmap.height, size * 3 / 2);
        int chroma = 0;
        for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4) {
            const auto* p = &bitmap.rgba[i];
            // The gap between the strongest and weakest channel tells colour from grey: (200, 120,
            // 60) gives 140 and counts, while any grey gives 0. Faint edge pixels are left out by
            // the alpha check.
            const int spread = std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            chroma += p[3] > 128 && spread > 64;
        }
        // The area grows with the square of the size, and so does the floor: 40 pixels at size 20,
        // 409 at size 64.
        EXPECT_GT(chroma, size * size / 10);
    }
    // With the text presentation selector the character stays out of the colour font.
    shaper.Shape("\u2764\uFE0E", "", shaped);
    ASSERT_FALSE(shaped.glyphs.empty());
    EXPECT_FALSE(Fonts().colour(shaped.glyphs[0].font));
}

// Hebrew shapes right to left: glyphs stay in reading order, marked for reversal when drawn.
TEST(TextShaperTest, RightToLeftRunsAreMarked) {
    TextShaper shaper(Fonts());
    ShapedText shaped;
    shaper.Shape("ab שלום", "", shaped);
    // Two letters, a space and four Hebrew letters; the right-to-left run starts at index 3, after
    // the space.
    ASSERT_EQ(shaped.glyphs.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ((shaped.glyphs[i].flags & ShapedGlyph::kRightToLeft) != 0, i >= 3) << i;
        if (i > 0) {
            // Offsets must rise, but not by one: Hebrew letters take two bytes each, so the run
            // sits at 3, 5, 7 and 9.
            EXPECT_GT(shaped.glyphs[i].textOffset, shaped.glyphs[i - 1].textOffset);
        }
    }
}

}  // namespace
}  // namespace tuvik
