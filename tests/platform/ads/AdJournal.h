#pragma once
#include <stdexcept>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/core/Engine.h"
#include "support/EngineFixture.h"

namespace tuvik::test {

// Hears the ad SDK and writes each notification into the journal with its frame: "2 BannerLoaded",
// "3 InterstitialFailedToLoad: no fill", "9 RewardedVideoRewarded: place coins 1".
class AdJournal : public Component, public AdSdkListener {
public:
    explicit AdJournal(Journal& journal) : journal_(journal) {}
    std::string throwOn;  // a notification that throws after it was written down

    void BannerLoaded() override { Add("BannerLoaded"); }
    void BannerFailedToLoad(const AdError& e) override { Add("BannerFailedToLoad: " + e.description); }
    void InterstitialReady() override { Add("InterstitialReady"); }
    void InterstitialFailedToLoad(const AdError& e) override { Add("InterstitialFailedToLoad: " + e.description); }
    void InterstitialOpened() override { Add("InterstitialOpened"); }
    void InterstitialClicked() override { Add("InterstitialClicked"); }
    void InterstitialClosed() override { Add("InterstitialClosed"); }
    void InterstitialFailedToShow(const AdError& e) override { Add("InterstitialFailedToShow: " + e.description); }
    void RewardedVideoOpened() override { Add("RewardedVideoOpened"); }
    void RewardedVideoRewarded(const AdReward& r) override {
        Add("RewardedVideoRewarded: " + r.placementName + " " + r.rewardName + " " + std::to_string(r.rewardAmount));
    }
    void RewardedVideoClosed() override { Add("RewardedVideoClosed"); }
    void RewardedVideoFailedToShow(const AdError& e) override { Add("RewardedVideoFailedToShow: " + e.description); }

private:
    void Add(const std::string& what) {
        journal_.Add(std::to_string(engine().time().frameCount) + " " + what);
        if (what.starts_with(throwOn) && !throwOn.empty()) throw std::runtime_error("boom");
    }
    Journal& journal_;
};

// A headless engine whose ad SDK is heard by AdJournals.
class AdTest : public EngineTest {
protected:
    AdJournal& Listen(const std::string& name = "ads") {
        auto& listener = scene.CreateObject(name).AddComponent<AdJournal>(journal);
        AdSdk::Of(engine).SetListener(listener);
        return listener;
    }
};

}  // namespace tuvik::test
