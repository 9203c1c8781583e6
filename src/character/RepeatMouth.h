#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "voice/PlaybackLoudness.h"

namespace tuvik {

class AudioSource;
class GameObject;

// While Tuvik plays back what the child said, his mouth opens with the sound: each frame the
// loudness of what `source` is playing, smoothed, sets the mouth-open axis (x) of his face drive,
// 0 (shut) at and below a floor so that silence shuts it, 1 (wide) for a loud voice. It writes in
// Update, over what his clip posed the frame before, so it must be created before the drive's
// reader (AnimatedBlendShape), which then takes the value in the same frame; the animator's next
// pose puts the clip's mouth back, which stands alone once the playback ends.
class RepeatMouth : public Component {
public:
    static constexpr float kWindowSeconds = 0.03f;
    static constexpr float kFloorDb = -42, kWideDb = -18;      // dB of full scale
    static constexpr float kOpeningSeconds = 0.025f, kClosingSeconds = 0.07f;  // smoothing time constants

    Ref<AudioSource> source;
    Ref<GameObject> faceDrive;

protected:
    void Update() override;

private:
    PlaybackLoudness loudness_;
    float opening_ = 0;
};

}  // namespace tuvik
