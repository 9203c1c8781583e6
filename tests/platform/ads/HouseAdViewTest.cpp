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

TEST_F(HouseAdViewTest, TheInterstitialCoversTheSceneUntilItsCloseButtonIsClicked) {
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
    EXPECT_THAT(clicked, ElementsAre("HouseAdInterstitial", "HouseAdClose", "Body"));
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
    EXPECT_EQ(At({180, 640 - 101}), "Body") << "a large banner is 100 units high";
    EXPECT_EQ(At({19, 640 - 50}), "Body") << "and 320 wide, in the middle";

    sdk.HideBanner();
    engine.Step();
    EXPECT_EQ(At({180, 640 - 50}), "Body");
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

}  // namespace
}  // namespace tuvik
