// Laid-out text drawn by the real renderer (GL ES on SDL's offscreen driver): the atlas pages upload
// and the quads sample them the right way up, mask glyphs in the text's colour, emoji in theirs.
#include <gtest/gtest.h>

#include "platform/backends/sdl/SdlWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/text/TextLayout.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

class TextDrawTest : public test::EngineTest {};

TEST_F(TextDrawTest, GlyphsLandInTheirBoxInTheirColours) {
    std::string error;
    auto window = SdlWindow::Open({.offscreen = true, .size = {200, 60}}, error);
    ASSERT_TRUE(window) << error;
    auto& render = RenderSystem::Install(engine, *window);
    engine.application().screenSize = {200, 60};
    scene.CreateObject("Camera").AddComponent<Camera>().backgroundColor = {0, 0, 1, 1};

    FontSet fonts;
    GlyphAtlas atlas;
    TextLayout layout(fonts, atlas);
    TextStyle style;
    style.fontSize = 30;
    style.color = {1, 1, 1, 1};
    const LaidOutText text = layout.Lay("TT 🐶", {10, 10}, {180, 40}, style);
    ASSERT_EQ(text.quads.size(), 3u);
    for (const OverlayQuad& quad : text.quads) render.AddOverlay(quad);
    engine.Step();
    const Frame frame = render.ReadFrame();

    int white = 0, coloured = 0, outside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4];
            const bool background = p[0] == 0 && p[1] == 0 && p[2] == 255;
            // A glyph's ink may stand a pixel or two off its pen, past the box's edge.
            const bool inBox = x >= 8 && x < 192 && y >= 8 && y < 52;
            if (!inBox) outside += !background;
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
            // The dog's fur and nose: warm colours, nothing of the blue background.
            if (p[0] > 100 && p[2] < 100) ++coloured;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(white, 2 * 20 * 3);  // the two T's stems, at least
    EXPECT_GT(coloured, 50);
    // The right way up: a T's bar is at the top of its quad.
    const OverlayQuad& t = text.quads[0];
    const auto whiteRows = [&](int first, int last) {
        int count = 0;
        for (int y = first; y < last; ++y)
            for (int x = static_cast<int>(t.position.x); x < static_cast<int>(t.position.x + t.size.x); ++x)
                count += frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4] > 200;
        return count;
    };
    const int top = static_cast<int>(t.position.y), height = static_cast<int>(t.size.y);
    EXPECT_GT(whiteRows(top, top + height / 4), 2 * whiteRows(top + height * 3 / 4, top + height));
}

}  // namespace
}  // namespace tuvik
