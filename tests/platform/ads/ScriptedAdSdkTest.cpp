#include "platform/ads/ScriptedAdSdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/AdJournal.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class ScriptedAdSdkTest : public test::AdTest {
protected:
    // Installs a scripted SDK that a listener hears; initialised unless told otherwise.
    ScriptedAdSdk& Install(AdScript script, bool init = true) {
        auto& sdk = static_cast<ScriptedAdSdk&>(AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>(script)));
        Listen();
        if (init) sdk.Init("key");
        sdk.ClearCalls();
        return sdk;
    }
};

TEST_F(ScriptedAdSdkTest, RecordsEveryCallInOrderButNeverTheAppKey) {
    Log::Capture log;
    const std::string key = "85460dcd-secret-app-key";
    auto& sdk = Install({}, false);
    sdk.SetConsent(false);
    sdk.SetMetaData("do_not_sell", "True");
    sdk.Init(key);
    sdk.Init("");
    sdk.ValidateIntegration();
    sdk.SetPaused(true);
    sdk.LoadBanner(AdBannerSize::Large, AdBannerPosition::Bottom);
    sdk.DisplayBanner();
    sdk.HideBanner();
    sdk.DestroyBanner();
    sdk.LoadInterstitial();
    sdk.IsInterstitialReady();
    sdk.ShowInterstitial();
    sdk.IsRewardedVideoAvailable();
    sdk.ShowRewardedVideo();
    engine.RunFrames(30);
    EXPECT_THAT(sdk.calls(),
                ElementsAre("SetConsent(false)", "SetMetaData(do_not_sell, True)", "Init(app key given)",
                            "Init(no app key)", "ValidateIntegration()", "SetPaused(true)",
                            "LoadBanner(Large, Bottom)", "DisplayBanner()", "HideBanner()", "DestroyBanner()",
                            "LoadInterstitial()", "IsInterstitialReady() -> false", "ShowInterstitial()",
                            "IsRewardedVideoAvailable() -> false", "ShowRewardedVideo()"));
    for (const auto& text : log.texts()) EXPECT_THAT(text, Not(HasSubstr("secret")));
    for (const auto& text : journal.entries) EXPECT_THAT(text, Not(HasSubstr("secret")));
}

struct LoadCase {
    const char* name;
    AdMode mode;
    std::vector<std::string> answers;
};

class ScriptedLoads : public ScriptedAdSdkTest, public ::testing::WithParamInterface<LoadCase> {};

// Loads asked in frame 2, with interstitials answering after 3 frames and banners after 1.
TEST_P(ScriptedLoads, AnswerByTheModeAfterTheScriptedFrames) {
    AdScript script = AdScript::WithMode(GetParam().mode);
    script.interstitials.loadFrames = 3;
    auto& sdk = Install(script);
    engine.Step();
    sdk.LoadInterstitial();
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    engine.RunFrames(10);
    EXPECT_THAT(journal.entries, ::testing::ElementsAreArray(GetParam().answers));
    EXPECT_EQ(sdk.IsInterstitialReady(), GetParam().mode == AdMode::Ready);
    EXPECT_EQ(sdk.IsRewardedVideoAvailable(), GetParam().mode == AdMode::Ready);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ScriptedLoads,
    ::testing::Values(LoadCase{"Ready", AdMode::Ready, {"2 BannerLoaded", "4 InterstitialReady"}},
                      LoadCase{"None", AdMode::None, {}},
                      LoadCase{"Fail", AdMode::Fail,
                               {"2 BannerFailedToLoad: no fill", "4 InterstitialFailedToLoad: no fill"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedAdSdkTest, ModesAreNamedAsOnTheCommandLine) {
    EXPECT_EQ(ParseAdMode("ready"), AdMode::Ready);
    EXPECT_EQ(ParseAdMode("none"), AdMode::None);
    EXPECT_EQ(ParseAdMode("fail"), AdMode::Fail);
    for (const char* bad : {"", "Ready", "ready ", "failed"}) EXPECT_EQ(ParseAdMode(bad), std::nullopt) << bad;
}

TEST_F(ScriptedAdSdkTest, LoadsBeforeInitFail) {
    auto& sdk = Install({}, false);
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    sdk.LoadInterstitial();
    engine.RunFrames(30);
    EXPECT_THAT(journal.entries, ElementsAre("1 BannerFailedToLoad: the ad SDK is not initialised",
                                             "1 InterstitialFailedToLoad: the ad SDK is not initialised"));
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
}

TEST_F(ScriptedAdSdkTest, ABannerLoadIsDroppedWhenTheBannerIsDestroyedOrLoadedAgain) {
    AdScript script;
    script.banners.loadFrames = 2;
    auto& sdk = Install(script);
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    sdk.DestroyBanner();
    engine.Step();
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    engine.Step();
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Bottom);
    engine.RunFrames(5);
    EXPECT_THAT(journal.entries, ElementsAre("4 BannerLoaded"));
}

TEST_F(ScriptedAdSdkTest, AnInterstitialOpensAndClosesAtTheScriptedFramesAndIsUsedUp) {
    AdScript script;
    script.openFrames = 2;
    script.closeFrames = 5;
    auto& sdk = Install(script);
    sdk.LoadInterstitial();
    engine.Step();
    ASSERT_TRUE(sdk.IsInterstitialReady());
    sdk.ShowInterstitial();
    EXPECT_FALSE(sdk.IsInterstitialReady());
    sdk.ShowInterstitial();  // nothing ready, and one on screen
    engine.RunFrames(10);
    sdk.ShowInterstitial();
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries,
                ElementsAre("1 InterstitialReady", "3 InterstitialOpened",
                            "3 InterstitialFailedToShow: another ad is on screen", "8 InterstitialClosed",
                            "13 InterstitialFailedToShow: no ad is ready"));
}

TEST_F(ScriptedAdSdkTest, WithNoCloseFramesAnAdClosesWhenTold) {
    AdScript script;
    script.openFrames = 3;
    script.closeFrames = 0;
    auto& sdk = Install(script);
    sdk.LoadInterstitial();
    engine.Step();
    sdk.ShowInterstitial();
    sdk.Close();  // not open yet: nothing
    sdk.Click();
    engine.RunFrames(100);
    sdk.Click();
    sdk.Close();
    sdk.Close();
    engine.RunFrames(2);
    sdk.Close();
    sdk.Click();
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries, ElementsAre("1 InterstitialReady", "4 InterstitialOpened", "102 InterstitialClicked",
                                             "102 InterstitialClosed"));
}

TEST_F(ScriptedAdSdkTest, ARewardedVideoRewardsThenClosesAndTheNextComesLater) {
    AdScript script;
    script.rewardedVideos.loadFrames = 4;
    script.closeFrames = 10;
    script.reward = {"Home", "stars", 3};
    auto& sdk = Install(script);  // initialised in frame 0
    engine.RunFrames(3);
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    engine.Step();
    ASSERT_TRUE(sdk.IsRewardedVideoAvailable());
    sdk.ShowRewardedVideo();
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    engine.RunFrames(11);
    EXPECT_THAT(journal.entries,
                ElementsAre("5 RewardedVideoOpened", "15 RewardedVideoRewarded: Home stars 3", "15 RewardedVideoClosed"));
    engine.RunFrames(3);
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    engine.Step();
    ASSERT_TRUE(sdk.IsRewardedVideoAvailable());

    journal.entries.clear();
    sdk.script.videosReward = false;
    sdk.ShowRewardedVideo();
    engine.RunFrames(11);
    EXPECT_THAT(journal.entries, ElementsAre("20 RewardedVideoOpened", "30 RewardedVideoClosed"));
}

TEST_F(ScriptedAdSdkTest, ShowsThatFailUseTheAdUpAndOpenNothing) {
    AdScript script;
    script.showsFail = true;
    auto& sdk = Install(script);
    sdk.LoadInterstitial();
    engine.Step();
    sdk.ShowInterstitial();
    sdk.ShowRewardedVideo();
    EXPECT_FALSE(sdk.IsInterstitialReady());
    engine.Step();
    EXPECT_TRUE(sdk.IsRewardedVideoAvailable()) << "the SDK fetched another video";
    engine.RunFrames(40);
    EXPECT_THAT(journal.entries, ElementsAre("1 InterstitialReady", "2 InterstitialFailedToShow: the ad could not be shown",
                                             "2 RewardedVideoFailedToShow: the ad could not be shown"));
}

}  // namespace
}  // namespace tuvik
