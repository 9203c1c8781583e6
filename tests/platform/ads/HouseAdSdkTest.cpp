#include "platform/ads/HouseAdSdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/AdJournal.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

class HouseAdSdkTest : public test::AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        Listen();
    }
    HouseAdSdk& sdk = static_cast<HouseAdSdk&>(AdSdk::Install(engine, std::make_unique<HouseAdSdk>()));
};

TEST_F(HouseAdSdkTest, BannersPromoteTheSiblingAppsInTurnAndKeepTheLastVisibilityAsked) {
    sdk.LoadBanner(AdBannerSize::Large, AdBannerPosition::Bottom);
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

    // Hidden while the next one loads: it arrives hidden, in place of the first.
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    sdk.HideBanner();
    engine.Step();
    EXPECT_EQ(sdk.banner()->ad, HouseAd::SecondSiblingApp);
    EXPECT_EQ(sdk.banner()->position, AdBannerPosition::Top);
    EXPECT_FALSE(sdk.banner()->displayed);
    EXPECT_THAT(journal.entries, ElementsAre("1 BannerLoaded", "2 BannerLoaded"));
}

TEST_F(HouseAdSdkTest, DestroyingTheBannerDropsTheLoadUnderWay) {
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    sdk.DestroyBanner();
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Bottom);
    engine.Step();
    EXPECT_EQ(sdk.banner()->position, AdBannerPosition::Bottom);
    sdk.DestroyBanner();
    EXPECT_FALSE(sdk.banner());
    engine.RunFrames(3);
    EXPECT_FALSE(sdk.banner());
    EXPECT_THAT(journal.entries, ElementsAre("1 BannerLoaded"));
}

TEST_F(HouseAdSdkTest, AnInterstitialStaysOpenUntilItIsClosed) {
    sdk.ShowInterstitial();  // nothing ready yet
    sdk.LoadInterstitial();
    engine.Step();
    ASSERT_TRUE(sdk.IsInterstitialReady());
    sdk.ShowInterstitial();
    EXPECT_FALSE(sdk.IsInterstitialReady());
    EXPECT_EQ(sdk.openInterstitial(), HouseAd::FirstSiblingApp);
    sdk.LoadInterstitial();
    engine.RunFrames(30);
    sdk.ShowInterstitial();  // the next one is ready, but the first is still open
    EXPECT_EQ(sdk.openInterstitial(), HouseAd::FirstSiblingApp);
    sdk.CloseInterstitial();
    EXPECT_FALSE(sdk.openInterstitial());
    sdk.CloseInterstitial();
    engine.Step();
    sdk.ShowInterstitial();
    EXPECT_EQ(sdk.openInterstitial(), HouseAd::SecondSiblingApp);
    EXPECT_THAT(journal.entries,
                ElementsAre("1 InterstitialFailedToShow: no interstitial is ready", "1 InterstitialReady",
                            "2 InterstitialOpened", "2 InterstitialReady",
                            "32 InterstitialFailedToShow: an interstitial is open already", "32 InterstitialClosed"));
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
