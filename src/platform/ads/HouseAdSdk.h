#pragma once
#include <cstdint>
#include <optional>

#include "platform/ads/AdSdk.h"

namespace tuvik {

// The promotions of our two sibling apps (the main screen's two store links).
enum class HouseAd { FirstSiblingApp, SecondSiblingApp };

// Ads with no network, ever: banners and interstitials promote the sibling apps, taking turns. They
// keep a real network's pace: a load answers after a while, and an interstitial is ready again only
// some time after the last one closed (a load asked for earlier answers then). There are no rewarded
// videos. It keeps what is on screen for whoever draws it; an interstitial stays open until
// CloseInterstitial (the child's tap on its close button, which works at once). Consent, metadata
// and the app key do not matter to ads that track nobody.
class HouseAdSdk final : public AdSdk {
public:
    // Seconds of the frame clock (rounded to frames).
    double bannerLoadTime = 0.5;
    double interstitialLoadTime = 1.0;
    double interstitialInterval = 60.0;  // from an interstitial's close to the next one's readiness

    struct Banner {
        HouseAd ad;
        AdBannerSize size;
        AdBannerPosition position;
        bool displayed;
    };
    const std::optional<Banner>& banner() const { return banner_; }
    const std::optional<HouseAd>& openInterstitial() const { return openInterstitial_; }
    void CloseInterstitial();  // closed is reported in the next frame; nothing when none is open

    void SetConsent(bool) override {}
    void SetMetaData(const std::string&, const std::string&) override {}
    void Init(const std::string&) override {}
    void ValidateIntegration() override;
    void SetPaused(bool) override {}

    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    void LoadInterstitial() override;
    bool IsInterstitialReady() override { return readyInterstitial_.has_value(); }
    void ShowInterstitial() override;

    bool IsRewardedVideoAvailable() override { return false; }
    void ShowRewardedVideo() override;

private:
    HouseAd NextAd();
    // Makes the interstitial asked for ready, unless its load is still under way, one is open, or the
    // interval since the last one closed is not over yet (then it tries again when it is).
    void OfferInterstitial();

    int turn_ = 0;
    // A banner's visibility is the last request, also while it loads: hidden before it arrived, it
    // arrives hidden.
    bool bannerDisplayed_ = false;
    std::uint64_t bannerLoad_ = 0;  // the load under way; an older one arriving late is dropped
    std::optional<Banner> banner_;
    bool interstitialAsked_ = false;   // a load asked for and not answered yet; another joins it
    bool interstitialLoaded_ = false;  // ... whose own load time is over
    std::optional<std::int64_t> lastClosed_;  // the frame in which the last interstitial closed
    std::optional<HouseAd> readyInterstitial_;
    std::optional<HouseAd> openInterstitial_;
};

}  // namespace tuvik
