// How an image's sprite becomes overlay quads: simple, one quad of the whole sprite; sliced, nine
// pieces cut by the sprite's border.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/Interface.h"
#include "platform/ui/Sprites.h"

namespace tuvik {
namespace {

// A 40 x 20 sprite at (20, 40) of a 100 x 100 atlas, its border left 4, bottom 2, right 6, top 8.
SpriteFrame Frame(glm::vec4 border = {4, 2, 6, 8}) {
    auto texture = std::make_shared<Texture>();
    texture->width = texture->height = 100;
    return {texture, {0.2f, 0.4f}, {0.6f, 0.6f}, {40, 20}, border};
}

struct Piece {
    glm::vec2 position, size, uvMin, uvMax;
};

void ExpectNear(glm::vec2 got, glm::vec2 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

void ExpectPieces(const std::vector<OverlayQuad>& quads, const std::vector<Piece>& pieces, const std::string& what) {
    ASSERT_EQ(quads.size(), pieces.size()) << what;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string at = what + ", piece " + std::to_string(i);
        ExpectNear(quads[i].position, pieces[i].position, at + " position");
        ExpectNear(quads[i].size, pieces[i].size, at + " size");
        ExpectNear(quads[i].uvMin, pieces[i].uvMin, at + " uvMin");
        ExpectNear(quads[i].uvMax, pieces[i].uvMax, at + " uvMax");
        EXPECT_GT(quads[i].size.x, 0) << at;
        EXPECT_GT(quads[i].size.y, 0) << at;
        EXPECT_EQ(quads[i].color, glm::vec4(1, 0.5f, 0.25f, 0.5f)) << at;
    }
}

std::vector<OverlayQuad> Quads(const SpriteFrame& frame, Image::Type type, glm::vec2 position, glm::vec2 size,
                               glm::vec2 unit) {
    std::vector<OverlayQuad> quads;
    AddImageQuads(frame, type, position, size, unit, {1, 0.5f, 0.25f, 0.5f}, quads);
    for (const OverlayQuad& q : quads) EXPECT_EQ(q.texture, frame.texture);
    return quads;
}

// The sprite's cuts in uv: x at its left, after the left border, before the right one, at its right
// (0.01 of the atlas a pixel); y likewise from its top (the top border is 8, the bottom one 2).
constexpr float kU[4] = {0.20f, 0.24f, 0.54f, 0.60f};
constexpr float kV[4] = {0.40f, 0.48f, 0.58f, 0.60f};

// The nine pieces, rows from the top, over the cuts of the rectangle on the screen (y down).
std::vector<Piece> Nine(const float (&x)[4], const float (&y)[4]) {
    std::vector<Piece> pieces;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            pieces.push_back({{x[column], y[row]},
                              {x[column + 1] - x[column], y[row + 1] - y[row]},
                              {kU[column], kV[row]},
                              {kU[column + 1], kV[row + 1]}});
    return pieces;
}

TEST(SlicedImage, ASimpleImageIsOneQuadOfTheWholeSprite) {
    ExpectPieces(Quads(Frame(), Image::Type::Simple, {10, 20}, {300, 100}, {2, 2}),
                 {{{10, 20}, {300, 100}, {0.2f, 0.4f}, {0.6f, 0.6f}}}, "simple");
}

TEST(SlicedImage, CornersKeepTheirSizeEdgesStretchAlongAndTheMiddleBothWays) {
    // One unit a pixel: the corners are the border's pixels.
    {
        const float x[4] = {10, 14, 304, 310}, y[4] = {20, 28, 118, 120};
        ExpectPieces(Quads(Frame(), Image::Type::Sliced, {10, 20}, {300, 100}, {1, 1}), Nine(x, y), "one unit a pixel");
    }
    // Two pixels a unit across and half a pixel down (a canvas's scale by an element's).
    {
        const float x[4] = {10, 18, 298, 310}, y[4] = {20, 24, 119, 120};
        ExpectPieces(Quads(Frame(), Image::Type::Sliced, {10, 20}, {300, 100}, {2, 0.5f}), Nine(x, y), "scaled");
    }
    // A rectangle just the borders' size has no middle, and no empty pieces.
    {
        const std::vector<OverlayQuad> quads = Quads(Frame(), Image::Type::Sliced, {0, 0}, {10, 10}, {1, 1});
        const float x[4] = {0, 4, 4, 10}, y[4] = {0, 8, 8, 10};
        std::vector<Piece> corners = Nine(x, y);
        corners = {corners[0], corners[2], corners[6], corners[8]};
        ExpectPieces(quads, corners, "the borders' size");
    }
}

TEST(SlicedImage, InARectangleSmallerThanItsBordersTheCornersShrinkAlike) {
    // 5 wide for borders of 4 + 6: each half as wide; 30 high for 8 + 2 leaves a middle of 20.
    {
        const float x[4] = {0, 2, 2, 5}, y[4] = {0, 8, 28, 30};
        std::vector<Piece> pieces = Nine(x, y);
        pieces = {pieces[0], pieces[2], pieces[3], pieces[5], pieces[6], pieces[8]};
        ExpectPieces(Quads(Frame(), Image::Type::Sliced, {0, 0}, {5, 30}, {1, 1}), pieces, "narrow");
    }
    // Smaller both ways: only the four corners, shrunk, meeting in the middle.
    {
        const float x[4] = {0, 0.8f, 0.8f, 2}, y[4] = {0, 0.8f, 0.8f, 1};
        std::vector<Piece> pieces = Nine(x, y);
        pieces = {pieces[0], pieces[2], pieces[6], pieces[8]};
        ExpectPieces(Quads(Frame(), Image::Type::Sliced, {0, 0}, {2, 1}, {1, 1}), pieces, "tiny");
    }
    // A border on one side only shrinks to the rectangle; nothing is turned inside out, nothing NaN.
    {
        const std::vector<OverlayQuad> quads = Quads(Frame({0, 0, 0, 8}), Image::Type::Sliced, {0, 0}, {50, 4}, {1, 1});
        ExpectPieces(quads, {{{0, 0}, {50, 4}, {0.2f, 0.4f}, {0.6f, 0.48f}}}, "top border only");
    }
    EXPECT_TRUE(Quads(Frame(), Image::Type::Sliced, {0, 0}, {0, 30}, {1, 1}).empty()) << "no width";
}

TEST(SlicedImage, ASlicedImageWithoutABorderIsOneQuad) {
    ExpectPieces(Quads(Frame(glm::vec4(0)), Image::Type::Sliced, {10, 20}, {300, 100}, {1, 1}),
                 {{{10, 20}, {300, 100}, {0.2f, 0.4f}, {0.6f, 0.6f}}}, "no border");
}

}  // namespace
}  // namespace tuvik
