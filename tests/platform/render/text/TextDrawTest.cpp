// Laid-out text drawn by the real renderer (GL ES on SDL's offscreen driver): the atlas pages upload
// and the quads sample them the right way up, mask glyphs in the text's colour, emoji in theirs.
#include <gtest/gtest.h>

#include "platform/backends/sdl/SdlWindow.h"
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
    scene.CreateObject("Camera").AddComponent<Camera>().backgroundColor = {0, 0, 1, 1};

    FontSet fonts;
    GlyphAtlas atlas;
    TextLayout layout(fonts, atlas);
    TextStyle style;
    style.fontSize = 30;
    style.color = {1, 1, 1, 1};
    const LaidOutText text = layout.Lay("HH 🐶", {10, 10}, {180, 40}, style);
    ASSERT_EQ(text.quads.size(), 3u);
    for (const OverlayQuad& quad : text.quads) render.AddOverlay(quad);
    engine.Step();
    const Frame frame = render.ReadFrame();

    int white = 0, coloured = 0, outside = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4];
            const bool background = p[0] == 0 && p[1] == 0 && p[2] == 255;
            const bool inBox = x >= 10 && x < 190 && y >= 10 && y < 50;
            if (!inBox) outside += !background;
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
            // The dog's fur and nose: warm colours, nothing of the blue background.
            if (p[0] > 100 && p[2] < 100) ++coloured;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(white, 2 * 20 * 3);  // the two H's stems, at least
    EXPECT_GT(coloured, 50);
}

}  // namespace
}  // namespace tuvik
