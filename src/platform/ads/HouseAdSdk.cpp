#include "platform/ads/HouseAdSdk.h"

#include "platform/core/Log.h"

namespace tuvik {

HouseAd HouseAdSdk::NextAd() { return turn_++ % 2 == 0 ? HouseAd::FirstSiblingApp : HouseAd::SecondSiblingApp; }

void HouseAdSdk::ValidateIntegration() { Log::Info("ads: house ads, offline"); }

void HouseAdSdk::LoadBanner(AdBannerSize size, AdBannerPosition position) {
    const std::uint64_t load = ++bannerLoad_;
    bannerDisplayed_ = true;
    After(Frames(bannerLoadTime), [this, load, size, position, ad = NextAd()] {
        if (load != bannerLoad_) return;
        banner_ = Banner{ad, size, position, bannerDisplayed_};
        Notify("BannerLoaded", &AdSdkListener::BannerLoaded);
    });
}

void HouseAdSdk::DisplayBanner() {
    bannerDisplayed_ = true;
    if (banner_) banner_->displayed = true;
}

void HouseAdSdk::HideBanner() {
    bannerDisplayed_ = false;
    if (banner_) banner_->displayed = false;
}

void HouseAdSdk::DestroyBanner() {
    ++bannerLoad_;
    banner_.reset();
}

void HouseAdSdk::LoadInterstitial() {
    if (interstitialAsked_) return;
    interstitialAsked_ = true;
    After(Frames(interstitialLoadTime), [this] {
        interstitialLoaded_ = true;
        OfferInterstitial();
    });
}

void HouseAdSdk::OfferInterstitial() {
    if (!interstitialAsked_ || !interstitialLoaded_ || openInterstitial_) return;
    if (lastClosed_) {
        const std::int64_t due = *lastClosed_ + Frames(interstitialInterval);
        if (frame() < due) {
            After(static_cast<int>(due - frame()), [this] { OfferInterstitial(); });
            return;
        }
    }
    interstitialAsked_ = interstitialLoaded_ = false;
    readyInterstitial_ = NextAd();
    Notify("InterstitialReady", &AdSdkListener::InterstitialReady);
}

void HouseAdSdk::ShowInterstitial() {
    if (!readyInterstitial_ || openInterstitial_) {
        AdError error{openInterstitial_ ? "an interstitial is open already" : "no interstitial is ready"};
        After(1, [this, error] {
            Notify("InterstitialFailedToShow", &AdSdkListener::InterstitialFailedToShow, error);
        });
        return;
    }
    openInterstitial_ = readyInterstitial_;
    readyInterstitial_.reset();
    After(1, [this] { Notify("InterstitialOpened", &AdSdkListener::InterstitialOpened); });
}

void HouseAdSdk::CloseInterstitial() {
    if (!openInterstitial_) return;
    openInterstitial_.reset();
    lastClosed_ = frame();
    After(1, [this] { Notify("InterstitialClosed", &AdSdkListener::InterstitialClosed); });
    OfferInterstitial();
}

void HouseAdSdk::ShowRewardedVideo() {
    After(1, [this] {
        Notify("RewardedVideoFailedToShow", &AdSdkListener::RewardedVideoFailedToShow,
               AdError{"house ads have no rewarded videos"});
    });
}

}  // namespace tuvik
