/*
 * Plays the part of an ad network: SDK calls are written down as text, and outcomes come later
 * through After, which runs a callback some frames on. Loads go through Answer, which picks
 * success, failure or silence; shows go through Show, which claims the screen, reports the opening
 * and leaves the end to Finish. Two counters, one for banner loads and one for shows, let a
 * delayed callback see that it has been overtaken. Init has to come before loads, or they are
 * answered with an error.
 */
#include "platform/ads/ScriptedAdSdk.h"

namespace tuvik {
namespace {
const char* Name(bool value) { return value ? "true" : "false"; }
const char* Name(AdBannerSize size) { return size == AdBannerSize::Large ? "Large" : "Standard"; }
const char* Name(AdBannerPosition position) { return position == AdBannerPosition::Top ? "Top" : "Bottom"; }
}  // namespace

std::optional<AdMode> ParseAdMode(std::string_view text) {
    if (text == "ready") return AdMode::Ready;
    if (text == "none") return AdMode::None;
    if (text == "fail") return AdMode::Fail;
    return std::nullopt;
}

AdScript AdScript::WithMode(AdMode mode) {
    AdScript script;
    script.banners.mode = script.interstitials.mode = script.rewardedVideos.mode = mode;
    return script;
}

ScriptedAdSdk::ScriptedAdSdk(AdScript script) : script(std::move(script)) {}

template <class Succeed, class Fail>
void ScriptedAdSdk::Answer(const AdScript::Format& format, Succeed succeed, Fail fail) {
    // Checked ahead of the mode, so that even a None format reports this failure.
    if (!initialised_) {
        After(format.loadFrames, [fail] { fail(AdError{"the ad SDK is not initialised"}); });
        return;
    }
    // The mode is read now and not when the answer falls due, so a script changed in between
    // alters only later loads. None schedules nothing: the caller hears neither callback.
    switch (format.mode) {
        case AdMode::Ready: After(format.loadFrames, succeed); break;
        case AdMode::Fail: After(format.loadFrames, [fail] { fail(AdError{"no fill"}); }); break;
        case AdMode::None: break;
    }
}

void ScriptedAdSdk::SetConsent(bool consent) { Record(std::string("SetConsent(") + Name(consent) + ")"); }

void ScriptedAdSdk::SetMetaData(const std::string& key, const std::string& value) {
    Record("SetMetaData(" + key + ", " + value + ")");
}

void ScriptedAdSdk::Init(const std::string& appKey) {
    Record(appKey.empty() ? "Init(no app key)" : "Init(app key given)");
    initialised_ = true;
    if (script.rewardedVideos.mode == AdMode::Ready) OfferVideoLater();
}

void ScriptedAdSdk::ValidateIntegration() { Record("ValidateIntegration()"); }

void ScriptedAdSdk::SetPaused(bool paused) { Record(std::string("SetPaused(") + Name(paused) + ")"); }

void ScriptedAdSdk::LoadBanner(AdBannerSize size, AdBannerPosition position) {
    Record(std::string("LoadBanner(") + Name(size) + ", " + Name(position) + ")");
    // Each load takes a new number and its callbacks keep it. With loads 1 and 2 both pending, the
    // answer to 1 finds bannerLoad_ at 2 and says nothing.
    const std::uint64_t load = ++bannerLoad_;
    Answer(
        script.banners,
        [this, load] {
            if (load == bannerLoad_) Notify("BannerLoaded", &AdSdkListener::BannerLoaded);
        },
        [this, load](const AdError& error) {
            if (load == bannerLoad_) Notify("BannerFailedToLoad", &AdSdkListener::BannerFailedToLoad, error);
        });
}

void ScriptedAdSdk::DisplayBanner() { Record("DisplayBanner()"); }
void ScriptedAdSdk::HideBanner() { Record("HideBanner()"); }

void ScriptedAdSdk::DestroyBanner() {
    Record("DestroyBanner()");
    // Moves past the number a pending load holds, so that load's answer is not reported after the
    // banner was destroyed.
    ++bannerLoad_;
}

void ScriptedAdSdk::LoadInterstitial() {
    Record("LoadInterstitial()");
    Answer(
        script.interstitials,
        [this] {
            // Set ahead of the notice, so that a listener which asks or shows from the callback
            // finds the ad ready.
            interstitialReady_ = true;
            Notify("InterstitialReady", &AdSdkListener::InterstitialReady);
        },
        [this](const AdError& error) {
            Notify("InterstitialFailedToLoad", &AdSdkListener::InterstitialFailedToLoad, error);
        });
}

bool ScriptedAdSdk::IsInterstitialReady() {
    Record(std::string("IsInterstitialReady() -> ") + Name(interstitialReady_));
    return interstitialReady_;
}

bool ScriptedAdSdk::IsRewardedVideoAvailable() {
    Record(std::string("IsRewardedVideoAvailable() -> ") + Name(videoAvailable_));
    return videoAvailable_;
}

void ScriptedAdSdk::ShowInterstitial() {
    Record("ShowInterstitial()");
    Show(FullScreen::Interstitial);
}

void ScriptedAdSdk::ShowRewardedVideo() {
    Record("ShowRewardedVideo()");
    Show(FullScreen::RewardedVideo);
}

std::optional<AdError> ScriptedAdSdk::Refusal(bool ready) const {
    if (onScreen_) return AdError{"another ad is on screen"};
    if (!ready) return AdError{"no ad is ready"};
    if (script.showsFail) return AdError{"the ad could not be shown"};
    return std::nullopt;
}

void ScriptedAdSdk::Show(FullScreen kind) {
    const bool interstitial = kind == FullScreen::Interstitial;
    bool& ready = interstitial ? interstitialReady_ : videoAvailable_;
    // Both this and usedUp have to be worked out before ready is cleared, because ready refers to
    // the member itself.
    auto refusal = Refusal(ready);
    // A show uses the ad up, whether or not it could be shown.
    const bool usedUp = ready && !onScreen_;
    if (usedUp) ready = false;
    if (refusal) {
        After(script.openFrames, [this, interstitial, error = *refusal] {
            if (interstitial)
                Notify("InterstitialFailedToShow", &AdSdkListener::InterstitialFailedToShow, error);
            else
                Notify("RewardedVideoFailedToShow", &AdSdkListener::RewardedVideoFailedToShow, error);
        });
        if (usedUp && !interstitial) OfferVideoLater();
        return;
    }
    // The screen is taken at once, not when the ad opens, so a second show in the frames between
    // is refused. Close and Click wait for opened_.
    onScreen_ = kind;
    opened_ = false;
    const std::uint64_t show = ++show_;
    After(script.openFrames, [this, interstitial] {
        opened_ = true;
        if (interstitial)
            Notify("InterstitialOpened", &AdSdkListener::InterstitialOpened);
        else
            Notify("RewardedVideoOpened", &AdSdkListener::RewardedVideoOpened);
    });
    // Counted from the show: with the defaults, 1 + 25 puts the close 26 frames on. Close may get
    // there sooner; this callback then finds the screen empty or a newer show and does nothing.
    if (script.closeFrames > 0) After(script.openFrames + script.closeFrames, [this, show] { Finish(show); });
}

void ScriptedAdSdk::Close() {
    // opened_ stays true after an ad has gone, so it counts only together with onScreen_.
    if (!onScreen_ || !opened_) return;
    After(1, [this, show = show_] { Finish(show); });
}

void ScriptedAdSdk::Click() {
    if (onScreen_ != FullScreen::Interstitial || !opened_) return;
    After(1, [this] { Notify("InterstitialClicked", &AdSdkListener::InterstitialClicked); });
}

void ScriptedAdSdk::Finish(std::uint64_t show) {
    if (show != show_ || !onScreen_) return;
    const FullScreen kind = *onScreen_;
    // Cleared before the listener is told, so that the ended ad no longer blocks a show started
    // from the callback.
    onScreen_.reset();
    if (kind == FullScreen::Interstitial) {
        Notify("InterstitialClosed", &AdSdkListener::InterstitialClosed);
        return;
    }
    if (script.videosReward) Notify("RewardedVideoRewarded", &AdSdkListener::RewardedVideoRewarded, script.reward);
    Notify("RewardedVideoClosed", &AdSdkListener::RewardedVideoClosed);
    OfferVideoLater();
}

void ScriptedAdSdk::OfferVideoLater() {
    if (script.rewardedVideos.mode != AdMode::Ready) return;
    After(script.rewardedVideos.loadFrames, [this] { videoAvailable_ = true; });
}

}  // namespace tuvik
