#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tuvik {

class AudioClip;

// Mixes the engine's audio players into stereo float through OpenAL Soft's loopback device: nothing
// reaches a sound card, Render hands back exactly the frames asked for, and the same calls give the
// same bits on every run.
//
// Each voice streams its clip: before every Render it queues, from the clip at its cursor, just what
// that Render will consume plus the resampler's look-ahead. So a clip written while it plays (the
// microphone's recording ring) is heard with its new content, except for the last few milliseconds
// already queued.
//
// Calls with an unknown or destroyed VoiceId do nothing (queries answer "stopped, position 0").
class AudioMixer {
public:
    // Throws std::runtime_error naming what is missing when OpenAL cannot give a stereo float loopback
    // device at outputRate (std::invalid_argument for a rate of 0 or less).
    explicit AudioMixer(int outputRate = 44100);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    using VoiceId = std::uint32_t;  // 0 is never a voice

    // Logs an error and returns 0 when OpenAL has no source left.
    VoiceId CreateVoice();
    void DestroyVoice(VoiceId voice);

    void SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip);  // stops the voice, position 0
    // Takes effect for what is not queued yet. Turning looping off when the end of the pass is already
    // queued lets the voice finish with the few queued milliseconds of the next pass.
    void SetLoop(VoiceId voice, bool loop);
    void SetGain(VoiceId voice, float gain);    // clamped to 0..1; not-a-number is ignored
    // Plain resampling: speed and pitch rise together. Clamped to 1/64..8; 0 or less is ignored.
    void SetPitch(VoiceId voice, float pitch);

    // Starts (or restarts) at that clip position. A looping voice wraps the position into the clip;
    // a non-looping one starts at 0 for negative positions and does not start at or past the end.
    void Play(VoiceId voice, double fromSeconds);
    void Pause(VoiceId voice);   // keeps the position; only a playing voice pauses
    void Resume(VoiceId voice);  // only a paused voice resumes
    void Stop(VoiceId voice);    // position back to 0

    // False when paused or stopped, and once a non-looping clip has played out (its position is then 0).
    bool IsPlaying(VoiceId voice) const;
    bool IsPaused(VoiceId voice) const;
    double Position(VoiceId voice) const;  // seconds into the clip, as of the last Render

    // Interleaved stereo, valid until the next Render. Empty for frames <= 0.
    std::span<const float> Render(int frames);

    int outputRate() const;
    std::string_view resamplerName() const;  // the OpenAL resampler every voice uses

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tuvik
