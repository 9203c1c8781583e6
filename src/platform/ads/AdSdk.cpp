#include "platform/ads/AdSdk.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ads/HouseAdSdk.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace tuvik {

AdSdk& AdSdk::Install(Engine& engine, std::unique_ptr<AdSdk> sdk) {
    if (auto* existing = engine.FindSystem<AdSdk>()) {
        Log::Error("ads: the engine already has its ad SDK; the new one is not used");
        return *existing;
    }
    if (!sdk) sdk = std::make_unique<HouseAdSdk>();
    // Installed during a frame, its first steps still wait for a later frame.
    sdk->frame_ = engine.time().frameCount;
    sdk->fps_ = engine.fps();
    return engine.AddSystem(std::move(sdk));
}

AdSdk& AdSdk::Of(Engine& engine) {
    if (auto* existing = engine.FindSystem<AdSdk>()) return *existing;
    return Install(engine, nullptr);
}

void AdSdk::After(int frames, std::function<void()> step) {
    steps_.emplace(frame_ + std::max(frames, 1), std::move(step));
}

int AdSdk::Frames(double seconds) const {
    const double frames = std::isfinite(seconds) ? std::round(seconds * fps_) : 1.0;
    return static_cast<int>(std::clamp(frames, 1.0, 1e9));
}

void AdSdk::Input(const Time& time) {
    frame_ = time.frameCount;
    // Taken out first: steps scheduled by a step or by a listener wait for a later frame.
    auto end = steps_.upper_bound(frame_);
    std::vector<std::function<void()>> due;
    for (auto it = steps_.begin(); it != end; ++it) due.push_back(std::move(it->second));
    steps_.erase(steps_.begin(), end);
    for (auto& step : due) step();
}

std::string AdSdk::Describe(const char* notification, const Component& listener) {
    return std::string(notification) + " on \"" + listener.gameObject().name() + "\"";
}

}  // namespace tuvik
