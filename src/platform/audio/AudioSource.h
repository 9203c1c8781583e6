#pragma once
#include <memory>

#include "platform/audio/QueuedMixer.h"
#include "platform/core/Component.h"

namespace tuvik {

class AudioClip;

// An audio player on a scene object: one voice of the engine's mixer. Settings are read every
// frame when the frame's audio is mixed; its calls reach the mixer at its next block.
class AudioSource : public Component {
public:
    bool loop = false;
    float volume = 1;   // 0..1
    bool mute = false;
    float pitch = 1;    // plain resampling: speed and pitch rise together

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void SetClip(std::shared_ptr<AudioClip> clip);  // stops playback

    // Playback position in seconds. Set before Play, playback starts there.
    float time() const;
    void SetTime(float seconds);

    bool isPlaying() const;
    void Play();     // from the current position
    void Stop();     // position back to 0
    void Pause();
    void UnPause();

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    QueuedMixer& Mixer() const;
    void PushSettings();
    // Started and since run to the end of a clip that does not loop.
    bool PlayedOut() const;

    std::shared_ptr<AudioClip> clip_;
    QueuedMixer::VoiceId voice_ = 0;
    bool hasVoice_ = false;
    bool started_ = false;  // Play was called since the last Stop or clip change
    bool paused_ = false;
    float startTime_ = 0;   // where the next Play starts
};

}  // namespace tuvik
