// The renderer through a real GL ES context on SDL's offscreen driver (Mesa's software rasteriser):
// what lands in the pixels.
#include "platform/render/RenderSystem.h"

#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <glm/gtc/constants.hpp>

#include "platform/assets/Assets.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/Pictures.h"

namespace tuvik {
namespace {

// A unit-radius sphere, as latitude and longitude bands.
std::shared_ptr<Mesh> Sphere() {
    auto mesh = std::make_shared<Mesh>();
    constexpr int rings = 24, segments = 48;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s) {
            const float theta = glm::pi<float>() * static_cast<float>(r) / rings;
            const float phi = 2 * glm::pi<float>() * static_cast<float>(s) / segments;
            const glm::vec3 p{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            mesh->positions.push_back(p);
            mesh->normals.push_back(p);
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = r * (segments + 1) + s, b = a + segments + 1;
            // Counter-clockwise seen from outside.
            mesh->indices.insert(mesh->indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    return mesh;
}

class GlRendererTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        std::string error;
        window = SdlWindow::Open({.offscreen = true, .size = {120, 200}}, error);
        ASSERT_TRUE(window) << error;
        RenderSystem::Install(engine, *window);
        engine.application().screenSize = {120, 200};  // the surface's size, as the window sets it
        auto& eye = scene.CreateObject("Camera");
        camera = &eye.AddComponent<Camera>();
        camera->backgroundColor = {0, 0, 1, 1};
        eye.transform().localPosition = {0, 0, 10};  // the ball is 74 pixels wide
        ball = &scene.CreateObject("Ball");
        auto& renderer = ball->AddComponent<MeshRenderer>();
        renderer.mesh = Sphere();
        material = std::make_shared<Material>();
        material->color = {1, 0, 0, 1};
        renderer.materials = {material};
    }
    Frame Draw() {
        engine.Step();
        return RenderSystem::Find(engine)->ReadFrame();
    }
    static glm::ivec4 At(const Frame& f, int x, int y) {
        const std::uint8_t* p = &f.pixels[(static_cast<std::size_t>(y) * f.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::unique_ptr<SdlWindow> window;
    Camera* camera = nullptr;
    GameObject* ball = nullptr;
    std::shared_ptr<Material> material;
};

TEST_F(GlRendererTest, DrawsTheLitMeshWithItsOutlineOverTheBackground) {
    const Frame frame = Draw();
    ASSERT_EQ(frame.width, 120);
    ASSERT_EQ(frame.height, 200);
    EXPECT_EQ(At(frame, 2, 2), glm::ivec4(0, 0, 255, 255)) << "the background in a corner";
    const glm::ivec4 centre = At(frame, 60, 100);
    EXPECT_GT(centre.r, 150);
    EXPECT_LT(centre.g, 60);
    EXPECT_LT(centre.b, 60);
    // Lit from the upper left: that side is brighter than the lower right.
    EXPECT_GT(At(frame, 48, 88).r, At(frame, 78, 125).r + 40);
    // Walking right from the centre: red surface, then a dark outline, then the background.
    bool outline = false;
    for (int x = 60; x < 120; ++x) {
        const glm::ivec4 p = At(frame, x, 100);
        if (p.b > 200) break;
        outline = outline || (p.r < 110 && p.b < 200);  // darker than the shadowed red
    }
    EXPECT_TRUE(outline);
}

TEST_F(GlRendererTest, APrimitiveWhoseMaterialSaysNoOutlineGoesWithoutOne) {
    // The ball's triangles in two primitives, the left half's material without outline.
    auto& renderer = *ball->GetComponent<MeshRenderer>();
    auto mesh = std::make_shared<Mesh>(*renderer.mesh);
    std::vector<std::uint32_t> halves[2];
    for (std::size_t i = 0; i < mesh->indices.size(); i += 3) {
        const std::uint32_t* t = &mesh->indices[i];
        const float x = mesh->positions[t[0]].x + mesh->positions[t[1]].x + mesh->positions[t[2]].x;
        halves[x < 0 ? 0 : 1].insert(halves[x < 0 ? 0 : 1].end(), t, t + 3);
    }
    mesh->indices = halves[0];
    mesh->indices.insert(mesh->indices.end(), halves[1].begin(), halves[1].end());
    mesh->submeshes = {{0, static_cast<std::uint32_t>(halves[0].size())},
                       {static_cast<std::uint32_t>(halves[0].size()), static_cast<std::uint32_t>(halves[1].size())}};
    auto bare = std::make_shared<Material>(*material);
    bare->outline = false;
    renderer.mesh = mesh;
    renderer.materials = {bare, material};
    const Frame frame = Draw();
    // Outline ink is dark red: darker than the shadowed surface, without the background's blue.
    const auto inkFrom = [&](int step) {
        int ink = 0;
        for (int x = 60; x >= 0 && x < 120 && At(frame, x, 100).b < 200; x += step) {
            const glm::ivec4 p = At(frame, x, 100);
            ink += p.r < 110 && p.b < 100;
        }
        return ink;
    };
    EXPECT_GT(inkFrom(1), 0) << "the outlined right half";
    EXPECT_EQ(inkFrom(-1), 0) << "the left half, its surface running into the background";
}

TEST_F(GlRendererTest, OverlayQuadsCoverTheSceneAndTheBaseMapTintsTheSurface) {
    auto texture = std::make_shared<Texture>();
    texture->width = texture->height = 1;
    texture->pixels = {0, 255, 0, 255};
    material->color = {1, 1, 1, 1};
    material->SetTexture("_BaseMap", texture);
    RenderSystem::Find(engine)->AddOverlay({.position = {0, 0}, .size = {20, 10}, .color = {1, 1, 0, 1}});
    const Frame frame = Draw();
    EXPECT_EQ(At(frame, 5, 5), glm::ivec4(255, 255, 0, 255));
    EXPECT_EQ(At(frame, 25, 5), glm::ivec4(0, 0, 255, 255));
    const glm::ivec4 centre = At(frame, 60, 100);
    EXPECT_GT(centre.g, 150);
    EXPECT_LT(centre.r, 60);

    // The overlay lasts one frame.
    EXPECT_EQ(At(Draw(), 5, 5), glm::ivec4(0, 0, 255, 255));
}

TEST_F(GlRendererTest, APictureFromAFileLetsItsPixelsGoOnceUploadedAndAnotherContextDecodesThemAgain) {
    auto decoded = DecodePng(test::Png(2, 2, std::vector<std::uint8_t>(16, 255)));
    ASSERT_TRUE(decoded) << decoded.error();
    std::shared_ptr<const Texture> picture = std::move(decoded).value();
    const OverlayQuad quad{.position = {0, 0}, .size = {20, 10}, .color = {1, 1, 0, 1}, .texture = picture};
    RenderSystem::Find(engine)->AddOverlay(quad);
    EXPECT_EQ(At(Draw(), 5, 5), glm::ivec4(255, 255, 0, 255));
    EXPECT_TRUE(picture->pixels.empty()) << "the GPU holds them";
    RenderSystem::Find(engine)->AddOverlay(quad);
    EXPECT_EQ(At(Draw(), 5, 5), glm::ivec4(255, 255, 0, 255)) << "drawn again from the GPU's copy";

    // A window opened afresh has a context of its own, with none of the first one's textures.
    std::string error;
    auto second = SdlWindow::Open({.offscreen = true, .size = {120, 200}}, error);
    ASSERT_TRUE(second) << error;
    Engine other;
    other.CreateScene("other");
    other.application().screenSize = {120, 200};
    RenderSystem::Install(other, *second).AddOverlay(quad);
    other.Step();
    EXPECT_EQ(At(RenderSystem::Find(other)->ReadFrame(), 5, 5), glm::ivec4(255, 255, 0, 255));
    EXPECT_TRUE(picture->pixels.empty());
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
TEST_F(GlRendererTest, AFreedPictureGoesBackToTheSystemHoweverLargeTheBlocksFreedBefore) {
    const auto mapped = [] { return mallinfo2().hblkhd; };
    const auto picture = [](std::size_t bytes) { return std::make_unique<std::uint8_t[]>(bytes); };
    picture(std::size_t{16} << 20).reset();  // glibc alone would keep blocks up to this size in its heap from now on
    const std::size_t before = mapped();
    auto atlas = picture(std::size_t{4} << 20);
    EXPECT_GE(mapped(), before + (std::size_t{4} << 20)) << "mapped on its own";
    atlas.reset();
    EXPECT_EQ(mapped(), before) << "and given back";
}
#endif

TEST_F(GlRendererTest, OverlayQuadsAreOnTheApplicationsScreenStretchedOverASurfaceOfAnotherSize) {
    engine.application().screenSize = {60, 100};  // half the surface: two pixels a unit
    RenderSystem::Find(engine)->AddOverlay({.position = {0, 0}, .size = {10, 5}, .color = {1, 1, 0, 1}});
    const Frame frame = Draw();
    EXPECT_EQ(At(frame, 19, 9), glm::ivec4(255, 255, 0, 255));
    EXPECT_EQ(At(frame, 21, 5), glm::ivec4(0, 0, 255, 255));
    EXPECT_EQ(At(frame, 5, 11), glm::ivec4(0, 0, 255, 255));
}

TEST_F(GlRendererTest, TheInterfaceDrawsImagesAndTextsInTheirRectanglesInHierarchyOrderUnderTheFramesOverlay) {
    std::vector<std::uint8_t> rgba;  // an 8 x 4 atlas: a green square, a white one
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) rgba.insert(rgba.end(), {std::uint8_t(x < 4 ? 0 : 255), 255, std::uint8_t(x < 4 ? 0 : 255), 255});
    Assets::Register("sprites/t-picture", test::Png(8, 4, rgba));
    Assets::Register("sprites/t", R"({"picture": "sprites/t-picture", "sprites": {"green": [0, 0, 4, 4], "white": [4, 0, 4, 4]}})");
    // A canvas with as many units as the window has pixels; the later sibling is on top.
    auto& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>().referenceResolution = {120, 200};
    auto element = [&](const char* name, glm::vec2 min, glm::vec2 max) -> GameObject& {
        auto& object = scene.CreateObject(name, &canvas);
        auto& rect = object.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
        rect.anchoredPosition = {min.x, 200 - max.y};  // given y down, as the pixels are read
        rect.sizeDelta = max - min;
        return object;
    };
    auto& under = element("Under", {0, 0}, {40, 40}).AddComponent<Image>();
    under.SetSprite(std::make_shared<Sprite>(Sprite{"sprites/t/green"}));
    under.SetOverrideSprite(std::make_shared<Sprite>(Sprite{"sprites/t/white"}));
    under.color = {1, 0, 0, 1};
    auto& top = element("Top", {10, 10}, {30, 30}).AddComponent<Image>();
    top.SetSprite(std::make_shared<Sprite>(Sprite{"sprites/t/green"}));
    auto& hidden = element("Hidden", {50, 0}, {70, 20}).AddComponent<Image>();
    hidden.SetSprite(top.sprite());
    hidden.gameObject().SetActive(false);
    auto& raw = element("Raw", {80, 0}, {100, 40}).AddComponent<RawImage>();  // the atlas's right half
    raw.texture = Sprites::Find("sprites/t/white")->texture;
    raw.uvRect = {0.5f, 0, 0.5f, 1};
    raw.color = {0, 0, 1, 1};
    auto& label = element("Label", {0, 150}, {120, 200}).AddComponent<Text>();
    label.text = "HELLO";
    label.color = {1, 1, 1, 1};
    RenderSystem::Find(engine)->AddOverlay({.position = {25, 25}, .size = {10, 10}, .color = {1, 1, 0, 1}});

    const Frame frame = Draw();
    EXPECT_EQ(At(frame, 20, 15), glm::ivec4(0, 255, 0, 255)) << "the later sibling on top";
    EXPECT_EQ(At(frame, 5, 5), glm::ivec4(255, 0, 0, 255)) << "the override sprite, tinted";
    EXPECT_EQ(At(frame, 28, 28), glm::ivec4(255, 255, 0, 255)) << "the frame's overlay over the interface";
    EXPECT_EQ(At(frame, 60, 10), glm::ivec4(0, 0, 255, 255)) << "an inactive image is not drawn";
    EXPECT_EQ(At(frame, 90, 20), glm::ivec4(0, 0, 255, 255)) << "the white window of the texture, tinted blue";
    raw.uvRect = {0, 0, 0.5f, 1};
    EXPECT_EQ(At(Draw(), 90, 20), glm::ivec4(0, 0, 0, 255)) << "the green window, tinted blue";
    int white = 0, whiteOutside = 0;
    for (int y = 140; y < 200; ++y)
        for (int x = 0; x < 120; ++x) {
            const glm::ivec4 p = At(frame, x, y);
            const bool isWhite = p.r > 200 && p.g > 200 && p.b > 200;
            (y >= 150 ? white : whiteOutside) += isWhite;
        }
    EXPECT_GT(white, 50) << "the text's letters in its rect";
    EXPECT_EQ(whiteOutside, 0);
}

TEST(EdgeSmoothingTest, SoftwareRasterisersTakeTheShortTapsAndGpusTheWholeFilter) {
    const struct {
        const char* renderer;
        EdgeSmoothing smoothing;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", EdgeSmoothing::ShortTaps},
        {"softpipe", EdgeSmoothing::ShortTaps},
        {"Mesa X11 SWRAST", EdgeSmoothing::ShortTaps},
        {"Software Rasterizer", EdgeSmoothing::ShortTaps},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", EdgeSmoothing::Full},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", EdgeSmoothing::Full},
        {"Mali-G78", EdgeSmoothing::Full},
        {"", EdgeSmoothing::Full},
    };
    for (const auto& c : cases) EXPECT_EQ(SmoothingFor(c.renderer), c.smoothing) << c.renderer;
}

// Only the pixels around the meshes are smoothed (elsewhere is the background, which smoothing
// leaves as it is): two specks in far corners, which stretch that pass over the whole frame, change
// no pixel around the ball, wherever it is and however it got there; and the short taps that the
// software rasteriser the tests run on chooses smooth its edges as the whole filter does.
TEST_F(GlRendererTest, EdgesAreSmoothedAllAroundTheMeshesAsByAPassOverTheWholeFrame) {
    GlRenderer& renderer = RenderSystem::Find(engine)->renderer();
    EXPECT_EQ(renderer.edgeSmoothing(), EdgeSmoothing::ShortTaps);
    // Light, so that the outline's edge against it is one the smoothing sees.
    camera->backgroundColor = {1, 1, 1, 1};
    auto& skinned = scene.CreateObject("Skinned");
    auto& bone = scene.CreateObject("Bone");
    auto& skin = skinned.AddComponent<SkinnedMeshRenderer>();
    auto mesh = Sphere();
    mesh->joints.assign(mesh->positions.size(), {0, 0, 0, 0});
    mesh->weights.assign(mesh->positions.size(), {1, 0, 0, 0});
    skin.mesh = mesh;
    skin.materials = {material};
    skin.bones = {Ref<GameObject>(&bone)};
    skin.bindposes = {glm::mat4(1.0f)};
    std::vector<GameObject*> specks;
    for (const glm::vec3 at : {glm::vec3(-1.45f, 2.5f, 0), glm::vec3(1.45f, -2.5f, 0)}) {
        auto& speck = scene.CreateObject("Speck");
        speck.AddComponent<MeshRenderer>().mesh = Sphere();
        speck.transform().localPosition = at;
        speck.transform().localScale = glm::vec3(0.04f);
        specks.push_back(&speck);
    }
    const struct {
        const char* name;
        glm::vec3 ball;
        bool skinned;
    } cases[] = {{"in the middle", {0, 0, 0}, false}, {"half out of the frame", {-1.6f, 0.5f, 0}, false},
                 {"moved by its bone", {1.0f, -1.2f, 0}, true}};
    for (const auto& c : cases) {
        for (const EdgeSmoothing smoothing : {EdgeSmoothing::ShortTaps, EdgeSmoothing::Full}) {
            SCOPED_TRACE(std::string(c.name) + (smoothing == EdgeSmoothing::Full ? ", the whole filter" : ", short taps"));
            renderer.SetEdgeSmoothing(smoothing);
            ball->SetActive(!c.skinned);
            skinned.SetActive(c.skinned);
            (c.skinned ? bone : *ball).transform().localPosition = c.ball;
            for (GameObject* speck : specks) speck->SetActive(false);
            const Frame alone = Draw();
            for (GameObject* speck : specks) speck->SetActive(true);
            const Frame whole = Draw();

            int differ = 0, blended = 0;
            const glm::ivec4 background(255, 255, 255, 255);
            for (int y = 0; y < alone.height; ++y)
                for (int x = 0; x < alone.width; ++x) {
                    if ((x < 16 && y < 16) || (x >= alone.width - 16 && y >= alone.height - 16)) continue;  // the specks
                    const glm::ivec4 p = At(alone, x, y);
                    differ += p != At(whole, x, y);
                    // Beside the background, between it and the dark red outline: an edge smoothed (unsmoothed,
                    // only the outline's own colour is there).
                    bool besideBackground = false;
                    for (const glm::ivec2 d : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
                        const glm::ivec2 q = glm::ivec2(x, y) + d;
                        besideBackground |= q.x >= 0 && q.y >= 0 && q.x < alone.width && q.y < alone.height &&
                                            At(alone, q.x, q.y) == background;
                    }
                    blended += besideBackground && p.g > 30 && p.g < 225;
                }
            EXPECT_EQ(differ, 0);
            EXPECT_GT(blended, 15) << "the ball's edge is smoothed";
        }
    }
}

}  // namespace
}  // namespace tuvik
