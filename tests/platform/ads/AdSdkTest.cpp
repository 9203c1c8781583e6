#include "platform/ads/AdSdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ads/AdJournal.h"
#include "platform/ads/HouseAdSdk.h"
#include "platform/ads/ScriptedAdSdk.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class AdSdkTest : public test::AdTest {
protected:
    // House ads that answer in the next frame: the frames are the SDK's own here, not a network's pace.
    AdSdk& Prompt() {
        auto& sdk = static_cast<HouseAdSdk&>(AdSdk::Of(engine));
        sdk.bannerLoadTime = sdk.interstitialLoadTime = 0;
        return sdk;
    }
};

// Asks for an interstitial in its Update of one frame and writes down every Update, so that the
// journal shows where in the frame the SDK's answer comes.
class Asker : public Component {
public:
    Asker(test::Journal& journal, int askInFrame) : journal_(journal), askInFrame_(askInFrame) {}

protected:
    void Update() override {
        const int frame = time().frameCount;
        journal_.Add(std::to_string(frame) + " Update");
        if (frame == askInFrame_) {
            AdSdk::Of(engine()).LoadInterstitial();
            journal_.Add(std::to_string(frame) + " asked");
        }
    }

private:
    test::Journal& journal_;
    int askInFrame_;
};

TEST_F(AdSdkTest, AnEngineHasOneSdkHouseAdsUnlessOneWasInstalled) {
    Log::Capture log;
    AdSdk& first = AdSdk::Of(engine);
    EXPECT_NE(dynamic_cast<HouseAdSdk*>(&first), nullptr);
    EXPECT_EQ(&AdSdk::Of(engine), &first);
    EXPECT_EQ(&AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>()), &first);
    EXPECT_THAT(log.texts(), ElementsAre("ads: the engine already has its ad SDK; the new one is not used"));

    Engine other;
    AdSdk& scripted = AdSdk::Install(other, std::make_unique<ScriptedAdSdk>());
    EXPECT_NE(dynamic_cast<ScriptedAdSdk*>(&scripted), nullptr);
    EXPECT_EQ(&AdSdk::Of(other), &scripted);
}

TEST_F(AdSdkTest, AnswersComeInTheInputSlotOfALaterFrameNeverInsideTheCall) {
    Prompt();
    Listen();
    scene.CreateObject("asker").AddComponent<Asker>(journal, 2);
    engine.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("1 Update", "2 Update", "2 asked", "3 InterstitialReady", "3 Update"));
}

TEST_F(AdSdkTest, AnSdkInstalledDuringARunCountsFramesFromThere) {
    engine.RunFrames(10);
    AdScript script;
    script.interstitials.loadFrames = 3;
    auto& sdk = AdSdk::Install(engine, std::make_unique<ScriptedAdSdk>(script));
    Listen();
    sdk.Init("key");
    sdk.LoadInterstitial();
    engine.RunFrames(5);
    EXPECT_THAT(journal.entries, ElementsAre("13 InterstitialReady"));
}

TEST_F(AdSdkTest, SettingTheListenerAgainReplacesItAndADestroyedOneHearsNothing) {
    auto& sdk = Prompt();
    auto& first = Listen("first");
    sdk.SetListener(first);  // as a manager enabled twice would
    sdk.LoadInterstitial();
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("1 InterstitialReady"));

    auto& second = Listen("second");
    engine.Destroy(first.gameObject());
    sdk.LoadInterstitial();
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("1 InterstitialReady", "2 InterstitialReady"));

    journal.entries.clear();
    engine.Destroy(second.gameObject());
    engine.Step();
    sdk.LoadInterstitial();
    engine.Step();
    EXPECT_THAT(journal.entries, IsEmpty());
    EXPECT_TRUE(sdk.IsInterstitialReady()) << "the SDK's own state goes on without a listener";
}

TEST_F(AdSdkTest, AListenerThatThrowsEndsThatNotificationWithOneErrorLine) {
    Log::Capture log;
    auto& listener = Listen();
    listener.throwOn = "InterstitialReady";
    auto& sdk = Prompt();
    sdk.LoadInterstitial();
    sdk.LoadBanner(AdBannerSize::Standard, AdBannerPosition::Top);
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("1 InterstitialReady", "1 BannerLoaded"));
    EXPECT_THAT(log.texts(), ElementsAre("InterstitialReady on \"ads\" failed: boom"));
}

}  // namespace
}  // namespace tuvik
