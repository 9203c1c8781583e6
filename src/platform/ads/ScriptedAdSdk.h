#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdSdk.h"

namespace tuvik {

// How loads end: `Ready` ones succeed, `None` are never answered (no ads to be had), `Fail` ones
// report a failure.
enum class AdMode { Ready, None, Fail };
// "ready", "none" or "fail" (the headless app's --ads); anything else is nullopt.
std::optional<AdMode> ParseAdMode(std::string_view text);

// What a ScriptedAdSdk answers, and when. Frames count from the call that asked; every answer comes
// at least one frame later. The script may be changed between calls.
struct AdScript {
    struct Format {
        AdMode mode = AdMode::Ready;
        int loadFrames = 1;  // a load's answer; rewarded videos become available this long after
                             // Init and after each one has closed
    };
    Format banners, interstitials, rewardedVideos;
    int openFrames = 1;          // from a show to opened (or to failed to show)
    int closeFrames = 25;        // from opened to closed; 0 or less: when Close() is called
    bool showsFail = false;      // ready interstitials and videos fail to show
    bool videosReward = true;    // a rewarded video that closes has earned `reward` first
    AdReward reward{"DefaultRewardedVideo", "coins", 1};

    // Every format in this mode.
    static AdScript WithMode(AdMode mode);
};

// An SDK for headless runs and tests: it answers by its script and records every call in order,
// with its arguments, as text ("LoadBanner(Large, Bottom)", "IsInterstitialReady() -> true"). The
// app key is never kept: Init is recorded as "Init(app key given)" or "Init(no app key)". Loads
// before Init fail, as a real SDK's would. One full-screen ad is on screen at a time.
class ScriptedAdSdk final : public AdSdk {
public:
    explicit ScriptedAdSdk(AdScript script = {});

    AdScript script;

    const std::vector<std::string>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The child closes or taps the full-screen ad that has opened; reported in the next frame.
    // Nothing happens when no ad has opened.
    void Close();
    void Click();  // interstitials only

    void SetConsent(bool consent) override;
    void SetMetaData(const std::string& key, const std::string& value) override;
    void Init(const std::string& appKey) override;
    void ValidateIntegration() override;
    void SetPaused(bool paused) override;

    void LoadBanner(AdBannerSize size, AdBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    void ShowInterstitial() override;

    bool IsRewardedVideoAvailable() override;
    void ShowRewardedVideo() override;

private:
    enum class FullScreen { Interstitial, RewardedVideo };
    void Record(std::string call) { calls_.push_back(std::move(call)); }
    // A load's answer by the format's mode: `succeed` when ready, `fail` with the error otherwise.
    template <class Succeed, class Fail>
    void Answer(const AdScript::Format& format, Succeed succeed, Fail fail);
    // Null when the ad can be shown, else why not.
    std::optional<AdError> Refusal(bool ready) const;
    void Show(FullScreen kind);
    void Finish(std::uint64_t show);
    void OfferVideoLater();

    std::vector<std::string> calls_;
    bool initialised_ = false;
    bool interstitialReady_ = false;
    bool videoAvailable_ = false;
    std::uint64_t bannerLoad_ = 0;  // the load under way; an older one arriving late is dropped
    std::optional<FullScreen> onScreen_;
    bool opened_ = false;
    std::uint64_t show_ = 0;  // the current show; a close for an earlier one is dropped
};

}  // namespace tuvik
