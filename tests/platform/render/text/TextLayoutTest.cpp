// Laying text into boxes: where lines break and land, best fit, hostile bytes, and the atlas the
// quads sample.
#include "platform/render/text/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tuvik {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    static FontSet& Fonts() {
        static FontSet fonts;
        return fonts;
    }
    std::string Shown(std::string_view text, const TextLine& line) {
        std::string shown(text.substr(line.textBegin, line.textEnd - line.textBegin));
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        return shown;
    }
    float LineWidth(std::string_view text, int fontSize) {
        TextStyle style;
        style.fontSize = fontSize;
        style.wrap = false;
        return layout.Lay(text, {0, 0}, {1e4f, 1e4f}, style).width;
    }
    float Ascent(int fontSize) { return Fonts().ascent() * static_cast<float>(fontSize); }

    GlyphAtlas atlas;
    TextLayout layout{Fonts(), atlas};
};

TEST_F(TextLayoutTest, WrapsAtSpacesAndAlignsEachLineInTheBox) {
    const std::string text = "one two three";
    const float width = LineWidth("one two", 20) + 2;
    const glm::vec2 at{30, 40}, box{width, 200};
    struct Case {
        HorizontalAlign horizontal;
        VerticalAlign vertical;
    };
    for (const Case c : {Case{HorizontalAlign::Left, VerticalAlign::Top}, Case{HorizontalAlign::Centre, VerticalAlign::Middle},
                         Case{HorizontalAlign::Right, VerticalAlign::Bottom}}) {
        SCOPED_TRACE(static_cast<int>(c.horizontal));
        TextStyle style;
        style.fontSize = 20;
        style.horizontal = c.horizontal;
        style.vertical = c.vertical;
        const LaidOutText out = layout.Lay(text, at, box, style);
        ASSERT_EQ(out.lines.size(), 2u);
        EXPECT_EQ(Shown(text, out.lines[0]), "one two");
        EXPECT_EQ(Shown(text, out.lines[1]), "three");
        EXPECT_TRUE(out.fits);
        for (const TextLine& line : out.lines) {
            const float slack = box.x - line.width;
            const float expected = c.horizontal == HorizontalAlign::Left     ? at.x
                                   : c.horizontal == HorizontalAlign::Centre ? at.x + slack / 2
                                                                             : at.x + slack;
            EXPECT_NEAR(line.x, expected, 0.5f);
        }
        const float top = out.lines[0].baseline - Ascent(20);
        const float expectedTop = c.vertical == VerticalAlign::Top      ? at.y
                                  : c.vertical == VerticalAlign::Middle ? at.y + (box.y - out.height) / 2
                                                                        : at.y + box.y - out.height;
        EXPECT_NEAR(top, expectedTop, 1.0f);
        EXPECT_GT(out.lines[1].baseline, out.lines[0].baseline + 15);
        // Every glyph lies within the box's columns.
        for (const OverlayQuad& quad : out.quads) {
            EXPECT_GE(quad.position.x, at.x - 1);
            EXPECT_LE(quad.position.x + quad.size.x, at.x + box.x + 1);
            EXPECT_EQ(quad.texture, atlas.page(0));
            EXPECT_EQ(quad.color, style.color);
        }
    }
}

TEST_F(TextLayoutTest, ExplicitBreaksStartLinesEvenWithoutWrapping) {
    const std::string text = "a\nbb\r\nccc\rd";
    TextStyle style;
    style.wrap = false;
    const LaidOutText out = layout.Lay(text, {0, 0}, {10, 10}, style);
    ASSERT_EQ(out.lines.size(), 4u);
    const char* shown[] = {"a", "bb", "ccc", "d"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Shown(text, out.lines[i]), shown[i]);
    const float spacing = out.lines[1].baseline - out.lines[0].baseline;
    EXPECT_GT(spacing, 30);
    EXPECT_NEAR(out.lines[3].baseline - out.lines[2].baseline, spacing, 1);
    EXPECT_EQ(out.quads.size(), 7u);
    EXPECT_FALSE(out.fits);  // wider and taller than 10 px
}

// Chinese breaks between any two characters, but never strands closing punctuation at a line's start.
TEST_F(TextLayoutTest, ChineseBreaksBetweenCharactersKeepingPunctuationBehind) {
    const std::string text = "我是什么动物？我是什么动物？";
    const float width = LineWidth("我是什么动物", 20) + 1;
    TextStyle style;
    style.fontSize = 20;
    const LaidOutText out = layout.Lay(text, {0, 0}, {width, 500}, style);
    ASSERT_GE(out.lines.size(), 3u);
    EXPECT_TRUE(out.fits);
    for (const TextLine& line : out.lines) {
        EXPECT_LE(line.width, width);
        EXPECT_NE(Shown(text, line).rfind("？", 0), 0u) << Shown(text, line);
    }
    EXPECT_EQ(Shown(text, out.lines[0]), "我是什么动");
    EXPECT_EQ(Shown(text, out.lines[1]), "物？我是什么");
    EXPECT_EQ(Shown(text, out.lines[2]), "动物？");
}

TEST_F(TextLayoutTest, BestFitShrinksALongTextToTheLargestSizeThatFits) {
    const std::string text = "Hi, I'm Tuvik! Let me use the microphone so I can hear you and say it all back!";
    const glm::vec2 box{220, 70};
    TextStyle style;
    style.fontSize = 48;
    style.minFontSize = 6;
    style.bestFit = true;
    const LaidOutText out = layout.Lay(text, {0, 0}, box, style);
    EXPECT_TRUE(out.fits);
    EXPECT_LT(out.fontSize, 48);
    EXPECT_GT(out.fontSize, 6);
    EXPECT_LE(out.width, box.x);
    EXPECT_LE(out.height, box.y);
    EXPECT_GE(out.lines.size(), 2u);

    TextStyle larger = style;
    larger.bestFit = false;
    larger.fontSize = out.fontSize + 1;
    EXPECT_FALSE(layout.Lay(text, {0, 0}, box, larger).fits);

    // Too long for the smallest size: laid out at it anyway, saying it does not fit.
    style.minFontSize = 40;
    const LaidOutText crammed = layout.Lay(text, {0, 0}, box, style);
    EXPECT_FALSE(crammed.fits);
    EXPECT_EQ(crammed.fontSize, 40);
    EXPECT_FALSE(crammed.quads.empty());
}

TEST_F(TextLayoutTest, BadBytesShowAsReplacementsAndEmptyTextIsOneEmptyLine) {
    struct Case {
        std::string bytes;
        std::size_t quads;
    };
    const Case cases[] = {
        {"", 0},
        {"\xff\xfe", 2},
        {"ab\xc3", 3},               // cut short
        {"\xed\xa0\x80z", 4},        // a surrogate: a replacement for each byte
        {"\xf4\x90\x80\x80", 4},     // past U+10FFFF
        {std::string("a\0b", 3), 2}, // a control character draws nothing
        {"\xc0\xaf", 2},             // overlong
    };
    TextStyle style;
    style.bestFit = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const LaidOutText out = layout.Lay(c.bytes, {5, 5}, {100, 100}, style);
        ASSERT_EQ(out.lines.size(), 1u);
        EXPECT_EQ(out.quads.size(), c.quads);
        EXPECT_EQ(out.missingGlyphs, 0);
        EXPECT_LE(out.lines[0].textEnd, c.bytes.size());
    }
    const LaidOutText empty = layout.Lay("", {0, 0}, {0, 0}, style);
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.height, 0);  // an empty line is still a line tall
}

TEST_F(TextLayoutTest, HostileBoxesAndSizesAreSafe) {
    const float nan = std::nanf("");
    TextStyle style;
    style.fontSize = 100000;
    style.minFontSize = -5;
    style.lineSpacing = nan;
    style.bestFit = true;
    for (const glm::vec2 box : {glm::vec2{nan, nan}, glm::vec2{-10, -10}, glm::vec2{INFINITY, 0}}) {
        const LaidOutText out = layout.Lay("Hello 世界 🐶", {nan, INFINITY}, box, style);
        EXPECT_GE(out.fontSize, 1);
        EXPECT_LE(out.fontSize, TextLayout::kMaxFontSize);
        for (const OverlayQuad& quad : out.quads) {
            EXPECT_TRUE(std::isfinite(quad.position.x) && std::isfinite(quad.position.y));
        }
    }
}

TEST_F(TextLayoutTest, RightToLeftRunsAreDrawnReversed) {
    TextStyle style;
    style.wrap = false;
    const std::string hebrew = "שלום";
    const LaidOutText out = layout.Lay(hebrew, {0, 0}, {500, 100}, style);
    ASSERT_EQ(out.quads.size(), 4u);
    // The leftmost quad draws the last letter (final mem), the rightmost the first (shin).
    const auto uvOf = [&](std::string_view letter) {
        TextShaper shaper(Fonts());
        ShapedText shaped;
        shaper.Shape(letter, "", shaped);
        const AtlasGlyph* entry = atlas.Find({shaped.glyphs.at(0).font, 32, shaped.glyphs.at(0).glyph});
        return entry ? entry->uvMin : glm::vec2(-1);
    };
    EXPECT_EQ(out.quads.front().uvMin, uvOf("ם"));
    EXPECT_EQ(out.quads.back().uvMin, uvOf("ש"));
    EXPECT_LT(out.quads.front().position.x, out.quads.back().position.x);
}

TEST_F(TextLayoutTest, EmojiQuadsKeepTheirColoursAndTakeOnlyTheAlpha) {
    TextStyle style;
    style.color = {1, 0, 0, 0.5f};
    const LaidOutText out = layout.Lay("a🐶", {0, 0}, {500, 100}, style);
    ASSERT_EQ(out.quads.size(), 2u);
    EXPECT_EQ(out.quads[0].color, style.color);
    EXPECT_EQ(out.quads[1].color, glm::vec4(1, 1, 1, 0.5f));
}

// The atlas's pages: drawn into only for glyphs not there yet, each change a new generation, and
// when full it starts afresh while quads already made keep the pages they sample.
// A layout drawing into an atlas of few, small pages.
struct SmallAtlas {
    SmallAtlas(int pageSize, int maxPages) : atlas(pageSize, maxPages), layout(Fonts(), atlas) {}
    static FontSet& Fonts() {
        static FontSet fonts;
        return fonts;
    }
    GlyphAtlas atlas;
    TextLayout layout;
    TextStyle style;
};

TEST(GlyphAtlasTest, PagesChangeGenerationOnlyForNewGlyphsAndOutliveAFreshStart) {
    SmallAtlas small(128, 2);
    auto& [atlas, layout, style] = small;
    style.fontSize = 24;
    const LaidOutText first = layout.Lay("abc", {0, 0}, {500, 100}, style);
    ASSERT_EQ(atlas.pageCount(), 1);
    const std::uint64_t generation = atlas.page(0)->generation;
    EXPECT_EQ(generation, 3u);
    layout.Lay("cab", {0, 0}, {500, 100}, style);
    EXPECT_EQ(atlas.page(0)->generation, generation);
    layout.Lay("abcd", {0, 0}, {500, 100}, style);
    EXPECT_EQ(atlas.page(0)->generation, generation + 1);

    // Glyphs never overlap: each quad's texels are its own.
    const LaidOutText many =
        layout.Lay("ABCDEFGHIJKLMNOPQRSTUVWXYZefghijklmnopqrstuvwxyz0123456789", {0, 0}, {5000, 100}, style);
    EXPECT_EQ(atlas.pageCount(), 2);
    for (std::size_t i = 0; i < many.quads.size(); ++i)
        for (std::size_t j = i + 1; j < many.quads.size(); ++j) {
            const OverlayQuad& a = many.quads[i];
            const OverlayQuad& b = many.quads[j];
            if (a.texture != b.texture) continue;
            const bool apart = a.uvMax.x <= b.uvMin.x || b.uvMax.x <= a.uvMin.x || a.uvMax.y <= b.uvMin.y ||
                               b.uvMax.y <= a.uvMin.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }

    // Two pages of 128 px cannot hold an alphabet at 60 px: the atlas starts afresh.
    const std::shared_ptr<const Texture> oldPage = first.quads[0].texture;
    style.fontSize = 60;
    const LaidOutText big = layout.Lay("ABCDEFGHIJKLMNOPQRSTUVWXYZ", {0, 0}, {5000, 100}, style);
    EXPECT_EQ(big.missingGlyphs, 0);
    EXPECT_EQ(big.quads.size(), 26u);
    EXPECT_NE(atlas.page(0), oldPage);
    // The first text's quads still sample their glyph, the "a" at its place in the old page.
    const OverlayQuad& a = first.quads[0];
    const int x = static_cast<int>((a.uvMin.x + a.uvMax.x) / 2 * 128);
    const int y = static_cast<int>((a.uvMin.y + a.uvMax.y) / 2 * 128);
    int alpha = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            alpha = std::max<int>(alpha, oldPage->pixels[((y + dy) * 128 + x + dx) * 4 + 3]);
    EXPECT_GT(alpha, 128);
}

TEST(GlyphAtlasTest, AGlyphLargerThanAPageGetsAPageOfItsOwnAsBigAsItNeeds) {
    SmallAtlas small(64, 4);
    auto& [atlas, layout, style] = small;
    style.fontSize = 150;
    const LaidOutText big = layout.Lay("W", {0, 0}, {500, 300}, style);
    EXPECT_EQ(big.missingGlyphs, 0);
    ASSERT_EQ(big.quads.size(), 1u);
    ASSERT_EQ(atlas.pageCount(), 1);
    const auto page = atlas.page(0);
    EXPECT_GT(page->width, 64);
    EXPECT_EQ(page->height, page->width);
    EXPECT_LE(page->width, std::max(big.quads[0].size.x, big.quads[0].size.y) + 4) << "as big as it needs";
    // Its quad spans the glyph's texels, and they are drawn.
    const OverlayQuad& w = big.quads[0];
    EXPECT_NEAR((w.uvMax.x - w.uvMin.x) * page->width, w.size.x, 1.0f);
    int alpha = 0;
    for (std::size_t i = 3; i < page->pixels.size(); i += 4) alpha = std::max<int>(alpha, page->pixels[i]);
    EXPECT_EQ(alpha, 255);

    style.fontSize = 12;
    EXPECT_EQ(layout.Lay("abcdefghijklmnopqrstuvwxyz", {0, 0}, {500, 100}, style).missingGlyphs, 0);
    for (int p = 1; p < atlas.pageCount(); ++p) EXPECT_EQ(atlas.page(p)->width, 64) << "small glyphs, small pages";
}

}  // namespace
}  // namespace tuvik
