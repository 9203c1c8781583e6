#include "platform/ads/HouseAdView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/HouseAdSdk.h"
#include "platform/backends/sdl/SdlWindow.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

class Keys : public Component {
public:
    void Press(const std::string& key) { pressed.push_back(key); }
    std::vector<std::string> pressed;
};

// A 360 x 640 screen with a touchable sphere filling its middle, and the house ads' view over it.
class HouseAdViewTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdk.bannerLoadTime = sdk.interstitialLoadTime = 0;  // the view is what is tested: ads in the next frame
        engine.application().screenSize = glm::ivec2(kScreen);
        auto& camera = scene.CreateObject("Camera");
        camera.AddComponent<PhysicsRaycaster>();
        camera.AddComponent<Camera>();
        camera.transform().localPosition = {0, 0, 5};
        auto& body = scene.CreateObject("Body");
        body.AddComponent<PointerTarget>();
        body.AddComponent<SphereCollider>().radius = 2.0f;
        scene.CreateObject("HouseAds").AddComponent<HouseAdView>({.settings = [this](HouseAdView& v) { v.sdk = &sdk; }});
        InputSystem::Of(engine).SetObserver([this](const std::string& name, bool reached) {
            if (reached) clicked.push_back(name);
        });
        engine.Step();
    }
    void Click(glm::vec2 pixel) {
        InputSystem::Of(engine).PointerDown(pixel);
        InputSystem::Of(engine).PointerUp(pixel);
        engine.Step();
    }
    const std::string& At(glm::vec2 pixel) { return InputSystem::Of(engine).TargetAt(pixel)->gameObject().name(); }

    static constexpr glm::vec2 kScreen{360, 640}, kMiddle{180, 320};
    HouseAdSdk& sdk = static_cast<HouseAdSdk&>(AdSdk::Install(engine, std::make_unique<HouseAdSdk>()));
    std::vector<std::string> clicked;
};

// The close button works from the first frame the interstitial is on screen: no forced wait.
TEST_F(HouseAdViewTest, TheInterstitialCoversTheSceneUntilItsCloseButtonIsClicked) {
    sdk.LoadInterstitial();
    engine.Step();
    sdk.ShowInterstitial();
    engine.Step();
    ASSERT_TRUE(sdk.openInterstitial());

    Click({360 - 12 - 20, 12 + 20});  // the close button's centre, 12 units from the corner
    EXPECT_FALSE(sdk.openInterstitial());
    sdk.interstitialInterval = 0;
    sdk.LoadInterstitial();
    engine.Step();
    sdk.ShowInterstitial();
    engine.Step();
    ASSERT_TRUE(sdk.openInterstitial());
    Click(kMiddle);
    EXPECT_TRUE(sdk.openInterstitial()) << "a tap on the promotion does nothing";
    Click({360 - 12 - 20, 12 + 20});  // the close button's centre, 12 units from the corner
    EXPECT_FALSE(sdk.openInterstitial());
    engine.Step();
    Click(kMiddle);
    EXPECT_THAT(clicked, ElementsAre("HouseAdClose", "HouseAdInterstitial", "HouseAdClose", "Body"));
}

TEST_F(HouseAdViewTest, BackClosesAnOpenInterstitialAndReachesNothingBehindIt) {
    auto& listener = scene.CreateObject("Keys").AddComponent<Keys>();
    InputSystem::Of(engine).KeyPressed.AddListener(&listener, &Keys::Press);
    sdk.LoadInterstitial();
    engine.Step();
    sdk.ShowInterstitial();
    engine.Step();
    ASSERT_TRUE(sdk.openInterstitial());
    InputSystem::Of(engine).Key("space");
    InputSystem::Of(engine).Key("escape");
    engine.Step();
    EXPECT_FALSE(sdk.openInterstitial());
    InputSystem::Of(engine).Key("escape");
    engine.Step();
    EXPECT_THAT(listener.pressed, ElementsAre("space", "escape")) << "with no ad open, Back reaches the app";
}

TEST_F(HouseAdViewTest, ADisplayedBannerTakesTapsOnItsStripOnly) {
    sdk.LoadBanner(AdBannerSize::Large, AdBannerPosition::Bottom);
    engine.Step();
    engine.Step();
    EXPECT_EQ(At({180, 640 - 50}), "HouseAdBanner");
    EXPECT_EQ(At({180, 640 - 89}), "HouseAdBanner");
    EXPECT_EQ(At({180, 640 - 91}), "Body") << "a large banner is 90 units high";
    EXPECT_EQ(At({19, 640 - 50}), "Body") << "and 320 wide, in the middle";

    sdk.HideBanner();
    engine.Step();
    EXPECT_EQ(At({180, 640 - 50}), "Body");
}

// 320 x 50 (large: 320 x 90) density-independent units at the top or bottom centre, the screen's
// shorter side being 360 units, on any screen's shape; the banner's piece takes the taps there.
TEST_F(HouseAdViewTest, TheBannerHasItsStandardSizeOnEveryScreenShape) {
    struct Case {
        glm::vec2 screen;
        AdBannerSize banner;
        AdBannerPosition position;
        glm::vec2 min, size;
    };
    const Case cases[] = {
        {{360, 640}, AdBannerSize::Standard, AdBannerPosition::Bottom, {20, 590}, {320, 50}},
        {{720, 1280}, AdBannerSize::Large, AdBannerPosition::Top, {40, 0}, {640, 180}},
        {{1080, 1440}, AdBannerSize::Standard, AdBannerPosition::Bottom, {60, 1290}, {960, 150}},  // 3:4
        {{1280, 720}, AdBannerSize::Large, AdBannerPosition::Bottom, {320, 540}, {640, 180}},     // landscape
    };
    EXPECT_FALSE(HouseAdView::BannerRect(sdk, kScreen)) << "no banner yet";
    for (const Case& c : cases) {
        engine.application().screenSize = glm::ivec2(c.screen);
        sdk.LoadBanner(c.banner, c.position);
        engine.Step();
        engine.Step();
        const auto rect = HouseAdView::BannerRect(sdk, c.screen);
        ASSERT_TRUE(rect);
        EXPECT_NEAR(rect->min.x, c.min.x, 1e-3) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(rect->min.y, c.min.y, 1e-3) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(rect->size.x, c.size.x, 1e-3) << c.screen.x << "x" << c.screen.y;
        EXPECT_NEAR(rect->size.y, c.size.y, 1e-3) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(At(rect->center()), "HouseAdBanner");
        const float outside = c.position == AdBannerPosition::Top ? rect->max().y + 1 : rect->min.y - 1;
        const PointerTarget* beside = InputSystem::Of(engine).TargetAt({rect->center().x, outside});
        EXPECT_TRUE(!beside || beside->gameObject().name() != "HouseAdBanner");
    }
    sdk.HideBanner();
    EXPECT_FALSE(HouseAdView::BannerRect(sdk, kScreen)) << "a hidden banner keeps no room";
}

// What is drawn, through a real GL ES context on SDL's offscreen driver.
TEST_F(HouseAdViewTest, TheOpenInterstitialIsDrawnInItsAppsColourWithADarkCloseButton) {
    std::string error;
    auto window = SdlWindow::Open({.offscreen = true, .size = glm::ivec2(kScreen)}, error);
    ASSERT_TRUE(window) << error;
    auto& render = RenderSystem::Install(engine, *window);
    sdk.LoadInterstitial();
    engine.Step();
    sdk.ShowInterstitial();
    engine.Step();
    ASSERT_EQ(sdk.openInterstitial(), HouseAd::FirstSiblingApp);
    engine.Step();
    const Frame frame = render.ReadFrame();
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4];
        return glm::ivec3(p[0], p[1], p[2]);
    };
    const glm::ivec3 card = pixel(60, 250), corner = pixel(4, 636), button = pixel(360 - 32 + 14, 32);
    EXPECT_GT(card.r, card.b + 100) << "orange, the first sibling's colour";
    EXPECT_GT(corner.r, corner.b + 100);
    EXPECT_GT(corner.r, card.r) << "the card's inner panel is a shade darker";
    EXPECT_LT(std::max({button.r, button.g, button.b}), 90) << "the close button's disc";
    int white = 0;  // the title's letters, "More apps", in the card's top
    for (int y = 170; y < 210; ++y)
        for (int x = 70; x < 290; ++x) white += glm::all(glm::greaterThan(pixel(x, y), glm::ivec3(240)));
    EXPECT_GT(white, 300);
}

// The interstitial's card fits a portrait phone, a 3:4 tablet and a landscape window, clear of the
// close button in the corner: along the middle column and row, the card's white border lies inside
// the screen, with the background's colour beyond it.
TEST_F(HouseAdViewTest, TheInterstitialsCardFitsEveryScreenShape) {
    for (const glm::ivec2 size : {glm::ivec2(360, 640), glm::ivec2(480, 640), glm::ivec2(640, 360)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        Engine shown;
        shown.application().screenSize = glm::ivec2(glm::vec2(size));
        auto& house = static_cast<HouseAdSdk&>(AdSdk::Install(shown, std::make_unique<HouseAdSdk>()));
        house.interstitialLoadTime = 0;
        shown.CreateScene("ads").CreateObject("HouseAds").AddComponent<HouseAdView>(
            {.settings = [&](HouseAdView& v) { v.sdk = &house; }});
        std::string error;
        auto window = SdlWindow::Open({.offscreen = true, .size = size}, error);
        ASSERT_TRUE(window) << error;
        auto& render = RenderSystem::Install(shown, *window);
        house.LoadInterstitial();
        shown.Step();
        house.ShowInterstitial();
        shown.RunFrames(2);
        const Frame frame = render.ReadFrame();
        auto white = [&](int x, int y) {  // the card's border; the background is orange, its blue low
            return frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4 + 2] > 200;
        };
        int top = -1, bottom = -1, left = -1, right = -1;
        for (int y = 0; y < size.y; ++y)
            if (white(size.x / 2, y)) (top < 0 ? top : bottom) = y;
        for (int x = 0; x < size.x; ++x)
            if (white(x, size.y / 2)) (left < 0 ? left : right) = x;
        ASSERT_GE(top, 0) << "a card is drawn";
        EXPECT_GT(top, 8);
        EXPECT_LT(bottom, size.y - 8);
        EXPECT_GT(left, 8);
        EXPECT_LT(right, size.x - 8);
        const float dp = std::min(size.x, size.y) / 360.0f;
        const float closeLeft = size.x - 52 * dp, closeBottom = 52 * dp;
        EXPECT_TRUE(top > closeBottom || right < closeLeft) << "the card is clear of the close button";
    }
}

}  // namespace
}  // namespace tuvik
