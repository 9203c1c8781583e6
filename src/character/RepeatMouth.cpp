#include "character/RepeatMouth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace tuvik {

void RepeatMouth::Update() {
    const AudioSource* playing = source.get();
    GameObject* drive = faceDrive.get();
    if (!playing || !drive || !playing->isPlaying()) {
        opening_ = 0;  // the next playback opens from shut
        return;
    }
    const float rms = loudness_.Rms(*playing, kWindowSeconds);
    const float db = rms > 0 ? 20 * std::log10(rms) : kFloorDb;
    const float target = std::clamp((db - kFloorDb) / (kWideDb - kFloorDb), 0.0f, 1.0f);
    // Opens quickly on a syllable's onset, closes a little slower, as lips do; by time, not frames.
    const float tau = target > opening_ ? kOpeningSeconds : kClosingSeconds;
    opening_ += (target - opening_) * (1 - std::exp(-time().deltaTime / tau));
    drive->transform().localScale.x = opening_;
}

}  // namespace tuvik
