#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/FrameSystem.h"
#include "platform/core/Guard.h"
#include "platform/core/Ref.h"

namespace tuvik {

class Engine;

enum class AdBannerSize { Standard, Large };
enum class AdBannerPosition { Top, Bottom };

// Why a load or a show failed.
struct AdError {
    std::string description;
};

// What a watched rewarded video earned.
struct AdReward {
    std::string placementName;
    std::string rewardName;
    std::int32_t rewardAmount = 0;
};

// What the ad SDK tells the app. Every notification comes on the main thread, in the input slot of
// a frame after the call that caused it, never from inside a call.
class AdSdkListener {
public:
    virtual void BannerLoaded() = 0;  // and it is displayed, unless hidden since the load was asked
    virtual void BannerFailedToLoad(const AdError& error) = 0;
    virtual void InterstitialReady() = 0;
    virtual void InterstitialFailedToLoad(const AdError& error) = 0;
    virtual void InterstitialOpened() = 0;
    virtual void InterstitialClicked() = 0;
    virtual void InterstitialClosed() = 0;
    // A show that did not happen: neither opened nor closed follows.
    virtual void InterstitialFailedToShow(const AdError& error) = 0;
    virtual void RewardedVideoOpened() = 0;
    virtual void RewardedVideoRewarded(const AdReward& reward) = 0;  // just before it closes
    virtual void RewardedVideoClosed() = 0;
    virtual void RewardedVideoFailedToShow(const AdError& error) = 0;

protected:
    ~AdSdkListener() = default;
};

// The ad mediation SDK: banners, interstitials and rewarded videos, configured for a child audience.
// It is a frame system so that whatever an implementation has to report reaches the app in frames
// on the main thread: implementations never call the listener themselves but schedule steps with
// After(), which run in the input slot, with the app's other outside events. Showing an
// interstitial or a rewarded video that is not ready answers with a failed-to-show notification.
class AdSdk : public FrameSystem {
public:
    // Adds the SDK to the engine (null: house ads). An engine has at most one: a second Install is
    // refused with an error line and returns the first.
    static AdSdk& Install(Engine& engine, std::unique_ptr<AdSdk> sdk);
    // The engine's SDK, installing house ads on first use.
    static AdSdk& Of(Engine& engine);

    // The one listener: setting it again replaces it, so a component that sets itself whenever it
    // is enabled never hears a notification twice. Nothing is delivered to it once it is destroyed.
    template <class T>
    void SetListener(T& component) {
        static_assert(std::is_base_of_v<Component, T> && std::is_base_of_v<AdSdkListener, T>,
                      "the listener is a component implementing AdSdkListener");
        listenerComponent_ = Ref<Component>(component);
        listener_ = &component;
    }

    // Stored before Init.
    virtual void SetConsent(bool consent) = 0;
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
    // The key is the app's setting: implementations never store it in the clear or log it.
    virtual void Init(const std::string& appKey) = 0;
    virtual void ValidateIntegration() = 0;  // diagnostic output only
    virtual void SetPaused(bool paused) = 0;

    // A banner replaces the current one and is displayed once loaded.
    virtual void LoadBanner(AdBannerSize size, AdBannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;  // keeps it
    virtual void DestroyBanner() = 0;  // also cancels a load under way

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;

    // Rewarded videos are loaded by the SDK itself, from Init on.
    virtual bool IsRewardedVideoAvailable() = 0;
    virtual void ShowRewardedVideo() = 0;

    void Input(const Time& time) override;

protected:
    // Runs `step` in the input slot `frames` frames from now (at least the next frame). Steps due in
    // the same frame run in the order they were scheduled.
    void After(int frames, std::function<void()> step);
    // The frames that many seconds of the engine's frame clock take, rounded (at least one).
    int Frames(double seconds) const;
    // The frame whose input slot ran last (before the first: the frame the SDK was installed in).
    std::int64_t frame() const { return frame_; }

    // Calls the listener, if it is still there. A listener that throws ends that notification with
    // one error line ("<notification> on \"<object>\" failed: …"); the other notifications go on.
    template <class... P, class... A>
    void Notify(const char* name, void (AdSdkListener::*notification)(P...), const A&... args) {
        Component* component = listenerComponent_.get();
        if (!component) return;
        AdSdkListener* listener = listener_;
        CallGuarded([&] { (listener->*notification)(args...); }, [&] { return Describe(name, *component); });
    }

private:
    static std::string Describe(const char* notification, const Component& listener);

    std::int64_t frame_ = 0;  // the frame whose input slot ran last
    int fps_ = 25;            // the engine's
    std::multimap<std::int64_t, std::function<void()>> steps_;  // by due frame; ties keep their order
    Ref<Component> listenerComponent_;
    AdSdkListener* listener_ = nullptr;
};

}  // namespace tuvik
