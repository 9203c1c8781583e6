#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "platform/input/InputSystem.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {

void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 size) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.size.x, size.x, 1e-3f);
    EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

TEST(CanvasScale, FitsTheReferenceByWidthByHeightOrBetweenInLogSpace) {
    Canvas canvas;
    EXPECT_FLOAT_EQ(canvas.scaleFactor({360, 640}), 0.5f);
    EXPECT_FLOAT_EQ(canvas.scaleFactor({1440, 1280}), 2.0f) << "by width";
    canvas.matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas.scaleFactor({1440, 1280}), 1.0f) << "by height";
    canvas.matchWidthOrHeight = 0.5f;
    EXPECT_FLOAT_EQ(canvas.scaleFactor({1440, 640}), 1.0f) << "twice as wide, half as high";
    EXPECT_FLOAT_EQ(canvas.scaleFactor({0, 0}), 1.0f) << "no screen yet";
}

class Layout : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine.application().screenSize = {360, 640};  // half the reference: two units a pixel
        root = &scene.CreateObject("Canvas");
        root->AddComponent<Canvas>();
    }
    RectTransform& Element(GameObject* parent) { return scene.CreateObject("e", parent).AddComponent<RectTransform>(); }
    GameObject* root = nullptr;
};

TEST_F(Layout, AnAnchoredElementSitsAtItsPivotsOffsetFromTheAnchorsOnTheCanvasAndOnScreen) {
    auto& e = Element(root);
    e.sizeDelta = {100, 50};
    e.anchoredPosition = {10, 20};
    ExpectRect(e.canvasRect(), {320, 635}, {100, 50});
    ExpectRect(e.screenRect({360, 640}), {160, 297.5f}, {50, 25});  // y down from the top

    // Stretched over the canvas less a margin, from the bottom-left corner: right at once.
    e.anchorMin = {0, 0};
    e.anchorMax = {1, 1};
    e.pivot = {0, 0};
    e.sizeDelta = {-20, -20};
    e.anchoredPosition = {10, 10};
    ExpectRect(e.canvasRect(), {10, 10}, {700, 1260});
    ExpectRect(e.rect(), {0, 0}, {700, 1260});
    ExpectRect(e.parentRect(), {0, 0}, {720, 1280});
}

TEST_F(Layout, ChildrenAreLaidOutInTheirParentAndScaledAboutItsPivotAndAZeroZScaleIsHarmless) {
    auto& panel = Element(root);  // 200 x 100 in the middle, scaled twice about its centre
    panel.sizeDelta = {200, 100};
    panel.gameObject().transform().localScale = {2, 2, 0};
    auto& button = Element(&panel.gameObject());  // its top-right quarter
    button.anchorMin = {0.5f, 0.5f};
    button.anchorMax = {1, 1};
    button.sizeDelta = {0, 0};
    ExpectRect(panel.canvasRect(), {160, 540}, {400, 200});
    ExpectRect(button.canvasRect(), {360, 640}, {200, 100});
    ExpectRect(button.parentRect(), {160, 540}, {400, 200});
    ExpectRect(button.rect(), {-50, -25}, {100, 50});  // in its own, unscaled units

    button.gameObject().SetParent(nullptr);
    ExpectRect(button.screenRect({360, 640}), {0, 0}, {0, 0});  // no canvas above it
}

TEST_F(Layout, ATurnOutOfTheScreensPlaneNarrowsTheElementAndATurnWithinItKeepsItUpright) {
    auto& card = Element(root);
    card.sizeDelta = {200, 280};
    auto& face = Element(&card.gameObject());
    face.anchorMin = {0, 0};
    face.anchorMax = {1, 1};
    face.sizeDelta = {0, 0};
    auto turn = [&](float x, float y, float z) {
        card.gameObject().transform().localRotation = glm::quat(glm::radians(glm::vec3(x, y, z)));
    };
    turn(0, 60, 0);
    ExpectRect(card.canvasRect(), {310, 500}, {100, 280});  // cos 60 = 0.5, about its pivot
    ExpectRect(face.canvasRect(), {310, 500}, {100, 280});
    turn(0, 90, 0);
    EXPECT_NEAR(card.canvasRect().size.x, 0.0f, 1e-4f) << "edge-on: nothing left to see or hit";
    EXPECT_FALSE(card.canvasRect().Contains({360, 640}));
    turn(60, 0, 0);
    ExpectRect(card.canvasRect(), {260, 570}, {200, 140});
    turn(0, 0, 30);
    ExpectRect(card.canvasRect(), {260, 500}, {200, 280});
}

TEST_F(Layout, AnElementIsPutWithItsPivotOnACanvasPointThroughItsParentsScale) {
    auto& panel = Element(root);
    panel.gameObject().transform().localScale = {2, 0, 1};  // flattened: y cannot be placed
    auto& button = Element(&panel.gameObject());
    button.anchoredPosition = {5, 7};
    EXPECT_EQ(button.canvasPivot(), glm::vec2(370, 640));
    button.SetCanvasPivot({400, 100});
    EXPECT_EQ(button.anchoredPosition, glm::vec2(20, 7));
    EXPECT_EQ(button.canvasPivot(), glm::vec2(400, 640));

    auto& own = root->AddComponent<RectTransform>();
    own.SetCanvasPivot({1, 1});
    EXPECT_EQ(own.anchoredPosition, glm::vec2(0, 0)) << "a canvas is the whole screen";
}

}  // namespace
}  // namespace tuvik
