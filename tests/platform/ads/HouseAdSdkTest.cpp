#include "platform/ads/HouseAdSdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/AdJournal.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class HouseAdSdkTest : public test::AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        Listen();
    }
    HouseAdSdk& sdk = static_cast<HouseAdSdk&>(AdSdk::Install(engine, std::make_unique<HouseAdSdk>()));
};

// An engine of its own with house ads heard by a journal, for each case of a table.
struct HouseAds {
    test::Journal journal;
    Engine engine;
    HouseAdSdk& sdk = static_cast<HouseAdSdk&>(AdSdk::Install(engine, std::make_unique<HouseAdSdk>()));
    HouseAds() {
        sdk.SetListener(engine.CreateScene("ads").CreateObject("ads").AddComponent<test::AdJournal>(journal));
    }
};

// At 25 frames a second: a banner takes 13 frames (0.5 s, rounded), an interstitial 25.
TEST_F(HouseAdSdkTest, BannersPromoteTheSiblingAppsInTurnAndKeepTheLastVisibilityAsked) {
    sdk.LoadBanner(AdBannerSize::Large, AdBannerPosition::Bottom);
    engine.RunFrames(12);
    EXPECT_FALSE(sdk.banner());
    engine.Step();
    ASSERT_TRUE(sdk.banner());
    EXPECT_EQ(sdk.banner()->ad, HouseAd::FirstSiblingApp);
    EXPECT_EQ(sdk.banner()->size, AdBannerSize::Large);
    EXPECT_EQ(sdk.banner()->position, AdBannerPosition::Bottom);
    EXPECT_TRUE(sdk.banner()->displayed);
    sdk.HideBanner();
    EXPECT_FALSE(sdk.banner()->displayed);
    sdk.DisplayBanner();
    EXPECT_TRUE(sdk.banner()->displayed);

    // Hidden while the next one loads: it arrives hidden, in place of the first, which stays until then.
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    sdk.HideBanner();
    engine.RunFrames(12);
    EXPECT_EQ(sdk.banner()->ad, HouseAd::FirstSiblingApp);
    engine.Step();
    EXPECT_EQ(sdk.banner()->ad, HouseAd::SecondSiblingApp);
    EXPECT_EQ(sdk.banner()->position, AdBannerPosition::Top);
    EXPECT_FALSE(sdk.banner()->displayed);
    EXPECT_THAT(journal.entries, ElementsAre("13 BannerLoaded", "26 BannerLoaded"));
}

TEST_F(HouseAdSdkTest, DestroyingTheBannerDropsTheLoadUnderWay) {
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    engine.RunFrames(5);
    sdk.DestroyBanner();
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Bottom);
    engine.RunFrames(13);
    EXPECT_EQ(sdk.banner()->position, AdBannerPosition::Bottom);
    sdk.DestroyBanner();
    EXPECT_FALSE(sdk.banner());
    engine.RunFrames(20);
    EXPECT_FALSE(sdk.banner());
    EXPECT_THAT(journal.entries, ElementsAre("18 BannerLoaded"));
}

TEST_F(HouseAdSdkTest, LoadsAnswerAfterTheirSettingsTime) {
    struct Case {
        double banner, interstitial;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{0.5, 1.0, {"13 BannerLoaded", "25 InterstitialReady"}},
                          Case{0.2, 2.0, {"5 BannerLoaded", "50 InterstitialReady"}},
                          Case{0.0, 0.0, {"1 BannerLoaded", "1 InterstitialReady"}}}) {  // never in the call
        HouseAds fresh;
        HouseAdSdk& house = fresh.sdk;
        house.bannerLoadTime = c.banner;
        house.interstitialLoadTime = c.interstitial;
        house.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Bottom);
        house.LoadInterstitial();
        house.LoadInterstitial();  // joins the load under way
        fresh.engine.RunFrames(60);
        EXPECT_THAT(fresh.journal.entries, ElementsAreArray(c.expected)) << c.banner << ", " << c.interstitial;
    }
}

TEST_F(HouseAdSdkTest, AnInterstitialStaysOpenUntilItIsClosed) {
    sdk.ShowInterstitial();  // nothing ready yet
    sdk.LoadInterstitial();
    engine.RunFrames(25);
    ASSERT_TRUE(sdk.IsInterstitialReady());
    sdk.ShowInterstitial();
    EXPECT_FALSE(sdk.IsInterstitialReady());
    EXPECT_EQ(sdk.openInterstitial(), HouseAd::FirstSiblingApp);
    engine.RunFrames(30);
    sdk.ShowInterstitial();  // the first is still open
    EXPECT_EQ(sdk.openInterstitial(), HouseAd::FirstSiblingApp);
    sdk.CloseInterstitial();
    EXPECT_FALSE(sdk.openInterstitial());
    sdk.CloseInterstitial();
    engine.Step();
    EXPECT_THAT(journal.entries,
                ElementsAre("1 InterstitialFailedToShow: no interstitial is ready", "25 InterstitialReady",
                            "26 InterstitialOpened", "56 InterstitialFailedToShow: an interstitial is open already",
                            "56 InterstitialClosed"));
}

// The next interstitial is ready a minute after the last one closed (frame 55, so frame 1555): a load
// asked for while it was open, or just after it closed, answers then; one asked for once the minute is
// over takes its own time only.
TEST_F(HouseAdSdkTest, AnInterstitialIsReadyAgainOnlyAnIntervalAfterTheLastOneClosed) {
    for (const bool whileOpen : {true, false}) {
        HouseAds fresh;
        HouseAdSdk& house = fresh.sdk;
        house.LoadInterstitial();
        fresh.engine.RunFrames(25);
        house.ShowInterstitial();
        if (whileOpen) house.LoadInterstitial();
        fresh.engine.RunFrames(30);
        house.CloseInterstitial();
        if (!whileOpen) house.LoadInterstitial();
        fresh.engine.RunFrames(1499);
        EXPECT_FALSE(house.IsInterstitialReady()) << whileOpen;
        fresh.engine.Step();
        EXPECT_TRUE(house.IsInterstitialReady()) << whileOpen;
        house.ShowInterstitial();
        EXPECT_EQ(house.openInterstitial(), HouseAd::SecondSiblingApp);
        EXPECT_THAT(fresh.journal.entries, ElementsAre("25 InterstitialReady", "26 InterstitialOpened",
                                                       "56 InterstitialClosed", "1555 InterstitialReady"));
    }

    sdk.interstitialInterval = 2;
    sdk.LoadInterstitial();
    engine.RunFrames(25);
    sdk.ShowInterstitial();
    engine.Step();
    sdk.CloseInterstitial();  // in frame 26: ready again from frame 76
    engine.RunFrames(60);
    sdk.LoadInterstitial();  // in frame 86: only its own second
    engine.RunFrames(30);
    EXPECT_THAT(journal.entries, ElementsAre("25 InterstitialReady", "26 InterstitialOpened", "27 InterstitialClosed",
                                             "111 InterstitialReady"));
}

TEST_F(HouseAdSdkTest, HaveNoRewardedVideosAndNeedNoKey) {
    Log::Capture log;
    sdk.SetConsent(false);
    sdk.SetMetaData("is_child_directed", "true");
    sdk.Init("house-secret-key");
    sdk.ValidateIntegration();
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    sdk.ShowRewardedVideo();
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("1 RewardedVideoFailedToShow: house ads have no rewarded videos"));
    EXPECT_THAT(log.texts(), ElementsAre("ads: house ads, offline"));
}

}  // namespace
}  // namespace tuvik
