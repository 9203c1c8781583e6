#pragma once
#include <cstdint>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

// The app's one gateway to the ad SDK. It configures the SDK for an audience of children, turns the
// app's requests into SDK calls and the SDK's notifications into log lines and parameterless
// notifications. It decides nothing about when ads appear: the main screen asks, and the sound bank
// listens to the open and close notifications to silence the app meanwhile. It lives on an object of
// the start-up scene that it moves to the persistent scene when it wakes.
class SAdsManager : public Component, public AdSdkListener {
public:
    enum class AdPosition : std::int32_t { Top = 0, Bottom = 1 };
    enum class AdSize : std::int32_t { BANNER = 0, LARGER = 1 };

    // The last manager to wake.
    static Ref<SAdsManager> instance;

    Notification<> m_VideoRewardOK;
    Notification<> m_VideoRewardOpen;
    Notification<> m_VideoRewardClose;
    Notification<> m_BannerReady;
    // Every open is followed by a close, so listeners that toggle on each (the sound bank's mute)
    // stay in step.
    Notification<> m_InterstitialOpen;
    Notification<> m_InterstitialClose;
    Notification<> m_AdsInitialized;
    Notification<> m_InterstitialLoaded;

    // Settings.
    bool Consent = false;
    bool DoNotSell = true;
    std::string AppKey;  // supplied with the build; handed to the SDK only, never logged
    AdPosition position = AdPosition::Top;
    AdSize size = AdSize::BANNER;

    // The last reward, written just before m_VideoRewardOK.
    std::string placementName;
    std::string rewardName;
    std::int32_t rewardAmount = 0;

    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    // Whether the last of ShowBanner and HideBanner was a show.
    bool bannerShown() const { return bannerShown_; }
    // Replaces the banner with one at `thisPosition`; the `position` setting stays as it is.
    void LoadAndShowBannerInPosition(AdPosition thisPosition);
    void LoadInterstitial();
    bool IsInterstitialLoad();
    void ShowInterstitial();  // only when one is ready
    bool IsVideoRewardLoaded();
    void ShowRewardBasedVideo();  // only when one is available

    // What the SDK's notifications do.
    void HandleBannerLoaded();
    void HandleBannerFailedToLoad(const AdError& error);
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const AdError& error);
    void HandleInterstitialOpening();
    void HandleInterstitialClosed();
    // A ready interstitial that could not be shown counts as shown and closed at once, so that
    // whoever waits for the close goes on.
    void HandleInterstitialFailedToShow(const AdError& error);
    void HandleInterstitialLeftApplication();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const AdReward& placement);
    void HandleRewardBasedVideoFailedToLoad(const AdError& error);
    void HandleRewardBasedVideoLeftApplication();  // the SDK reports nothing that calls it

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    void BannerLoaded() override { HandleBannerLoaded(); }
    void BannerFailedToLoad(const AdError& error) override { HandleBannerFailedToLoad(error); }
    void InterstitialReady() override { HandleInterstitialLoaded(); }
    void InterstitialFailedToLoad(const AdError& error) override { HandleInterstitialFailedToLoad(error); }
    void InterstitialOpened() override { HandleInterstitialOpening(); }
    void InterstitialClicked() override { HandleInterstitialLeftApplication(); }
    void InterstitialClosed() override { HandleInterstitialClosed(); }
    void InterstitialFailedToShow(const AdError& error) override { HandleInterstitialFailedToShow(error); }
    void RewardedVideoOpened() override { HandleRewardBasedVideoStarted(); }
    void RewardedVideoRewarded(const AdReward& reward) override { HandleRewardBasedVideoRewarded(reward); }
    void RewardedVideoClosed() override { HandleRewardBasedVideoClosed(); }
    void RewardedVideoFailedToShow(const AdError& error) override { HandleRewardBasedVideoFailedToLoad(error); }

    AdSdk& sdk() const;
    void LoadBannerAt(AdPosition at);
    // On iOS only: game time stops under a rewarded video and runs at 1 after a full-screen ad.
    void SetTimeScaleOnIos(float scale);

    bool attached_ = false;
    bool bannerShown_ = false;
    bool interstitialOpen_ = false;  // opened and not yet closed
};

}  // namespace tuvik
