#include "ads/SAdsManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ads/ScriptedAdSdk.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using test::Journal;
using Position = SAdsManager::AdPosition;
using Size = SAdsManager::AdSize;

// Writes "Notification@frame" for each of the manager's eight notifications.
class Recorder : public Component {
public:
    explicit Recorder(Journal& journal) : journal_(journal) {}
    void Attach(SAdsManager& m) {
        m.m_VideoRewardOK.AddListener(this, &Recorder::VideoRewardOK);
        m.m_VideoRewardOpen.AddListener(this, &Recorder::VideoRewardOpen);
        m.m_VideoRewardClose.AddListener(this, &Recorder::VideoRewardClose);
        m.m_BannerReady.AddListener(this, &Recorder::BannerReady);
        m.m_InterstitialOpen.AddListener(this, &Recorder::InterstitialOpen);
        m.m_InterstitialClose.AddListener(this, &Recorder::InterstitialClose);
        m.m_AdsInitialized.AddListener(this, &Recorder::AdsInitialized);
        m.m_InterstitialLoaded.AddListener(this, &Recorder::InterstitialLoaded);
    }
    void VideoRewardOK() { Note("VideoRewardOK"); }
    void VideoRewardOpen() { Note("VideoRewardOpen"); }
    void VideoRewardClose() { Note("VideoRewardClose"); }
    void BannerReady() { Note("BannerReady"); }
    void InterstitialOpen() { Note("InterstitialOpen"); }
    void InterstitialClose() { Note("InterstitialClose"); }
    void AdsInitialized() { Note("AdsInitialized"); }
    void InterstitialLoaded() { Note("InterstitialLoaded"); }

private:
    void Note(const char* what) { journal_.Add(std::string(what) + "@" + std::to_string(time().frameCount)); }
    Journal& journal_;
};

// Toggles a mute flag on every full-screen open and close, as the sound bank does.
class Muter : public Component {
public:
    void Attach(SAdsManager& m) {
        m.m_InterstitialOpen.AddListener(this, &Muter::MuteAudio);
        m.m_InterstitialClose.AddListener(this, &Muter::MuteAudio);
        m.m_VideoRewardOpen.AddListener(this, &Muter::MuteAudio);
        m.m_VideoRewardClose.AddListener(this, &Muter::MuteAudio);
    }
    void MuteAudio() { muted = !muted; }
    bool muted = false;
};

class SAdsManagerTest : public test::EngineTest {
protected:
    // The manager on "Ads" in the start-up scene, with a recorder; it has run its first frame.
    SAdsManager& Make(std::function<void(SAdsManager&)> settings = {}) {
        auto& manager = scene.CreateObject("Ads").AddComponent<SAdsManager>({.settings = std::move(settings)});
        auto& others = scene.CreateObject("Listeners");
        others.AddComponent<Recorder>(journal).Attach(manager);
        muter = &others.AddComponent<Muter>();
        muter->Attach(manager);
        engine.Step();
        return manager;
    }
    void Frames(int n) { engine.RunFrames(n); }
    void ResetRecords() {
        ads.ClearCalls();
        journal.entries.clear();
    }

    ScriptedAdSdk& ads = static_cast<ScriptedAdSdk&>(AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>()));
    Muter* muter = nullptr;
};

TEST_F(SAdsManagerTest, FirstRunMarksEveryUserAChildThenInitialisesWithTheAppKey) {
    struct Case {
        bool consent, doNotSell;
        std::string appKey;
        const char* consentCall;
        const char* doNotSellCall;
        const char* initCall;
    };
    for (const Case& c : {Case{false, true, "", "SetConsent(false)", "SetMetaData(do_not_sell, True)", "Init(no app key)"},
                          Case{true, false, "k3y-of-the-build", "SetConsent(true)", "SetMetaData(do_not_sell, False)",
                               "Init(app key given)"}}) {
        SCOPED_TRACE(c.appKey);
        Journal initialised;
        Engine e;
        auto& sdk = static_cast<ScriptedAdSdk&>(AdSdk::Install(e, std::make_unique<ScriptedAdSdk>()));
        Log::Capture log;
        auto& manager = e.CreateScene("start").CreateObject("Ads").AddComponent<SAdsManager>({.settings = [&](SAdsManager& m) {
            m.Consent = c.consent;
            m.DoNotSell = c.doNotSell;
            m.AppKey = c.appKey;
        }});
        auto& recorder = e.persistentScene().CreateObject("Listeners").AddComponent<Recorder>(initialised);
        manager.m_AdsInitialized.AddListener(&recorder, &Recorder::AdsInitialized);
        EXPECT_THAT(sdk.calls(), IsEmpty()) << "nothing before the first run";
        e.Step();
        EXPECT_THAT(sdk.calls(),
                    ElementsAre(c.consentCall, c.doNotSellCall, "SetMetaData(AdMob_TFCD, true)", "SetMetaData(AdMob_TFUA, true)",
                                "SetMetaData(AppLovin_AgeRestrictedUser, true)", "SetMetaData(is_deviceid_optout, true)",
                                "SetMetaData(is_child_directed, true)", c.initCall, "ValidateIntegration()"));
        EXPECT_THAT(initialised.entries, ElementsAre("AdsInitialized@1"));
        e.RunFrames(30);
        EXPECT_EQ(sdk.calls().size(), 9u) << "initialised once";
        for (const auto& line : log.texts()) EXPECT_THAT(line, Not(HasSubstr("k3y")));
    }
}

TEST_F(SAdsManagerTest, WakingMakesItTheInstanceOnAnObjectThatOutlivesItsScene) {
    auto& first = Make();
    EXPECT_EQ(SAdsManager::instance.get(), &first);
    EXPECT_EQ(&first.gameObject().scene(), &engine.persistentScene());
    engine.UnloadScene(scene);
    Frames(1);
    ASSERT_EQ(SAdsManager::instance.get(), &first);

    auto& second = engine.CreateScene("again").CreateObject("Ads").AddComponent<SAdsManager>();
    EXPECT_EQ(SAdsManager::instance.get(), &second) << "the last to wake wins";
    ProcessState::ResetAll();
    EXPECT_FALSE(SAdsManager::instance);
}

TEST_F(SAdsManagerTest, BannersLoadWithTheSettingsAndLogTheirRequests) {
    struct Case {
        Size size;
        Position position;
        const char* call;
    };
    auto& manager = Make();
    for (const Case& c : {Case{Size::BANNER, Position::Top, "LoadBanner(Standard, Top)"},
                          Case{Size::BANNER, Position::Bottom, "LoadBanner(Standard, Bottom)"},
                          Case{Size::LARGER, Position::Top, "LoadBanner(Large, Top)"},
                          Case{Size::LARGER, Position::Bottom, "LoadBanner(Large, Bottom)"}}) {
        SCOPED_TRACE(c.call);
        manager.size = c.size;
        manager.position = c.position;
        ads.ClearCalls();
        Log::Capture log;
        manager.LoadBanner();
        manager.ShowBanner();
        manager.HideBanner();
        EXPECT_THAT(ads.calls(), ElementsAre(c.call, "DisplayBanner()", "HideBanner()"));
        EXPECT_THAT(log.texts(), ElementsAre("LOAD BANNER", "BANNER SHOW", "BANNER HIDE"));
    }
}

TEST_F(SAdsManagerTest, ABannerInAnotherPositionReplacesTheBannerAndLeavesThePositionSetting) {
    auto& manager = Make([](SAdsManager& m) { m.size = Size::LARGER; });
    ResetRecords();
    Log::Capture log;
    manager.LoadAndShowBannerInPosition(Position::Bottom);
    EXPECT_EQ(manager.position, Position::Top);
    manager.LoadBanner();
    EXPECT_THAT(ads.calls(), ElementsAre("DestroyBanner()", "LoadBanner(Large, Bottom)", "LoadBanner(Large, Top)"));
    EXPECT_THAT(log.texts(), ElementsAre("LOAD AND SHOW BANNER IN POSITION Bottom", "LOAD BANNER"));
    manager.LoadAndShowBannerInPosition(Position::Top);
    EXPECT_EQ(log.texts().back(), "LOAD AND SHOW BANNER IN POSITION Top");
}

TEST_F(SAdsManagerTest, BannerAnswersReachSubscribersOrTheErrorLog) {
    auto& manager = Make();
    ResetRecords();
    Log::Capture log;
    manager.LoadBanner();
    Frames(2);
    EXPECT_THAT(journal.entries, ElementsAre("BannerReady@2"));

    ads.script.banners.mode = AdMode::Fail;
    manager.LoadBanner();
    Frames(2);
    EXPECT_THAT(journal.entries, ElementsAre("BannerReady@2")) << "a failure is no banner";
    EXPECT_EQ(log.lines().back(), (LogLine{LogLevel::Error, "BANNER FAILED no fill"}));
}

TEST_F(SAdsManagerTest, InterstitialShowsOnlyWhenReady) {
    auto& manager = Make();
    ResetRecords();
    Log::Capture log;
    EXPECT_FALSE(manager.IsInterstitialLoad());
    manager.ShowInterstitial();
    EXPECT_THAT(ads.calls(), ElementsAre("IsInterstitialReady() -> false", "IsInterstitialReady() -> false"))
        << "one question for IsInterstitialLoad, one for the show, and no show";
    EXPECT_THAT(log.texts(), IsEmpty());
    Frames(30);
    EXPECT_THAT(journal.entries, IsEmpty());

    ads.ClearCalls();
    manager.LoadInterstitial();
    Frames(1);
    EXPECT_THAT(journal.entries, ElementsAre("InterstitialLoaded@32"));
    EXPECT_TRUE(manager.IsInterstitialLoad());
    manager.ShowInterstitial();
    EXPECT_THAT(ads.calls(), ElementsAre("LoadInterstitial()", "IsInterstitialReady() -> true", "IsInterstitialReady() -> true",
                                         "ShowInterstitial()"));
    EXPECT_THAT(log.texts(), ElementsAre("ShowInterstitial"));
    Frames(26);
    EXPECT_THAT(journal.entries, ElementsAre("InterstitialLoaded@32", "InterstitialOpen@33", "InterstitialClose@58"));
    EXPECT_FALSE(muter->muted);
    EXPECT_FALSE(manager.IsInterstitialLoad()) << "the manager never loads again by itself";
}

TEST_F(SAdsManagerTest, InterstitialsThatNeverComeOrFailToLoad) {
    auto& manager = Make();
    Log::Capture log;
    ads.script.interstitials.mode = AdMode::None;
    manager.LoadInterstitial();
    Frames(50);
    EXPECT_FALSE(manager.IsInterstitialLoad());
    EXPECT_THAT(log.texts(), IsEmpty());

    ads.script.interstitials.mode = AdMode::Fail;
    manager.LoadInterstitial();
    Frames(2);
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{LogLevel::Error, "INTERSTITIAL FAILED no fill"}));
    EXPECT_THAT(journal.entries, ElementsAre("AdsInitialized@1"));
}

// Full-screen ads and game time, by platform.
class SAdsManagerTimeTest : public SAdsManagerTest, public ::testing::WithParamInterface<RuntimePlatform> {
protected:
    void SetUp() override {
        SAdsManagerTest::SetUp();
        engine.application().platform = GetParam();
    }
    bool ios() const { return GetParam() == RuntimePlatform::IPhonePlayer; }
};
INSTANTIATE_TEST_SUITE_P(Platforms, SAdsManagerTimeTest,
                         ::testing::Values(RuntimePlatform::Android, RuntimePlatform::IPhonePlayer),
                         [](const auto& info) { return info.param == RuntimePlatform::IPhonePlayer ? "iOS" : "Android"; });

TEST_P(SAdsManagerTimeTest, AClosedInterstitialRestoresTimeOnIosOnly) {
    auto& manager = Make();
    manager.LoadInterstitial();
    Frames(1);
    engine.SetTimeScale(0.5f);
    manager.ShowInterstitial();
    Frames(1);
    EXPECT_EQ(engine.time().timeScale, 0.5f) << "opening leaves time alone";
    Frames(25);
    ASSERT_EQ(journal.entries.back(), "InterstitialClose@28");
    EXPECT_EQ(engine.time().timeScale, ios() ? 1.0f : 0.5f);
}

TEST_P(SAdsManagerTimeTest, ARewardedVideoRewardsJustBeforeItCloses) {
    auto& manager = Make();
    ads.script.reward = {"MainMenu", "stars", 3};
    Frames(1);
    ASSERT_TRUE(manager.IsVideoRewardLoaded());
    Log::Capture log;
    manager.ShowRewardBasedVideo();
    Frames(1);
    EXPECT_EQ(engine.time().timeScale, ios() ? 0.0f : 1.0f);
    EXPECT_TRUE(muter->muted);
    Frames(25);
    EXPECT_THAT(journal.entries,
                ElementsAre("AdsInitialized@1", "VideoRewardOpen@3", "VideoRewardOK@28", "VideoRewardClose@28"));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_FALSE(muter->muted);
    EXPECT_EQ(manager.placementName, "MainMenu");
    EXPECT_EQ(manager.rewardName, "stars");
    EXPECT_EQ(manager.rewardAmount, 3);
    EXPECT_THAT(log.texts(), ElementsAre("VIDEO REWARDED", "VIDEO CLOSED"));
}

TEST_F(SAdsManagerTest, AReadyInterstitialThatFailsToShowCountsAsOpenedAndClosed) {
    auto& manager = Make();
    manager.LoadInterstitial();
    Frames(1);
    ads.script.showsFail = true;
    Log::Capture log;
    manager.ShowInterstitial();
    Frames(5);
    EXPECT_THAT(journal.entries, ElementsAre("AdsInitialized@1", "InterstitialLoaded@2", "InterstitialOpen@3", "InterstitialClose@3"));
    EXPECT_FALSE(muter->muted) << "the sound comes back";
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{LogLevel::Info, "ShowInterstitial"},
                                         LogLine{LogLevel::Error, "INTERSTITIAL SHOW FAILED the ad could not be shown"}));
}

TEST_F(SAdsManagerTest, AShowRefusedWhileAnInterstitialIsOpenWaitsForThatOnesClose) {
    auto& manager = Make();
    ads.script.closeFrames = 0;  // open until the child closes it
    manager.LoadInterstitial();
    Frames(1);
    manager.ShowInterstitial();
    Frames(1);
    manager.LoadInterstitial();
    Frames(1);
    Log::Capture log;
    manager.ShowInterstitial();
    Frames(3);
    EXPECT_TRUE(muter->muted);
    EXPECT_EQ(log.lines().back(), (LogLine{LogLevel::Error, "INTERSTITIAL SHOW FAILED another ad is on screen"}));
    ads.Close();
    Frames(1);
    EXPECT_THAT(journal.entries, ElementsAre("AdsInitialized@1", "InterstitialLoaded@2", "InterstitialOpen@3",
                                             "InterstitialLoaded@4", "InterstitialClose@8"));
    EXPECT_FALSE(muter->muted);
}

TEST_F(SAdsManagerTest, AVideoClosedWithoutARewardKeepsTheLastReward) {
    auto& manager = Make();
    ads.script.videosReward = false;
    manager.placementName = "before";
    manager.rewardName = "old";
    manager.rewardAmount = 7;
    Frames(1);
    manager.ShowRewardBasedVideo();
    Frames(30);
    EXPECT_THAT(journal.entries, ElementsAre("AdsInitialized@1", "VideoRewardOpen@3", "VideoRewardClose@28"));
    EXPECT_EQ(manager.placementName, "before");
    EXPECT_EQ(manager.rewardName, "old");
    EXPECT_EQ(manager.rewardAmount, 7);
}

TEST_F(SAdsManagerTest, NoVideoToShowIsAskedAboutOnceAndNothingMore) {
    ads.script.rewardedVideos.mode = AdMode::None;
    auto& manager = Make();
    ResetRecords();
    Frames(5);
    EXPECT_FALSE(manager.IsVideoRewardLoaded());
    manager.ShowRewardBasedVideo();
    EXPECT_THAT(ads.calls(), ElementsAre("IsRewardedVideoAvailable() -> false", "IsRewardedVideoAvailable() -> false"));
}

TEST_F(SAdsManagerTest, AVideoThatFailsToShowIsLoggedAndRaisesNothing) {
    ads.script.showsFail = true;
    auto& manager = Make();
    Frames(1);
    Log::Capture log;
    manager.ShowRewardBasedVideo();
    Frames(5);
    EXPECT_THAT(log.lines(), ElementsAre(LogLine{LogLevel::Error, "VIDEOREWARD ERROR the ad could not be shown"}));
    EXPECT_THAT(journal.entries, ElementsAre("AdsInitialized@1"));
    EXPECT_FALSE(muter->muted);
}

TEST_F(SAdsManagerTest, ADisabledManagerStillHearsTheSdkAndReEnablingDoesNotHearTwice) {
    auto& manager = Make();
    manager.SetEnabled(false);
    manager.LoadBanner();
    Frames(2);
    manager.SetEnabled(true);
    manager.LoadBanner();
    Frames(2);
    EXPECT_THAT(journal.entries, ElementsAre("AdsInitialized@1", "BannerReady@2", "BannerReady@4"));
}

TEST_F(SAdsManagerTest, TheSdkStaysWithTheNewestManagerWhenAnOlderOneIsReEnabled) {
    auto& older = Make();
    auto& newer = engine.CreateScene("again").CreateObject("Ads").AddComponent<SAdsManager>();
    Journal heard;
    auto& recorder = engine.persistentScene().CreateObject("Banner").AddComponent<Recorder>(heard);
    newer.m_BannerReady.AddListener(&recorder, &Recorder::BannerReady);
    older.SetEnabled(false);
    older.SetEnabled(true);
    SAdsManager::instance->LoadBanner();
    Frames(2);
    EXPECT_THAT(heard.entries, ElementsAre("BannerReady@2"));
}

TEST_F(SAdsManagerTest, PauseReachesTheSdkAndClicksAndLeavingAreOnlyNoted) {
    auto& manager = Make();
    ResetRecords();
    engine.SetPaused(true);
    Frames(1);
    engine.SetPaused(false);
    Frames(1);
    EXPECT_THAT(ads.calls(), ElementsAre("SetPaused(true)", "SetPaused(false)"));

    ads.script.closeFrames = 0;
    manager.LoadInterstitial();
    Frames(1);
    manager.ShowInterstitial();
    Frames(1);
    Log::Capture log;
    ads.Click();
    Frames(2);
    manager.HandleRewardBasedVideoLeftApplication();
    EXPECT_THAT(log.texts(), ElementsAre("VIDEO LEFT APPLICATION"));
    EXPECT_THAT(journal.entries, ElementsAre("InterstitialLoaded@4", "InterstitialOpen@5"));
}

}  // namespace
}  // namespace tuvik
