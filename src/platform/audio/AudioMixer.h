#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace tuvik {

class AudioClip;

// Mixes the engine's audio players into stereo float: nothing reaches a sound card, Render hands back
// exactly the frames asked for, and the same calls give the same bits on every run.
//
// Each voice is a stream: a cursor reading its clip, a resampler (libsoxr, variable-rate) when the
// pitch is not 1 or the clip's rate is not the output rate, and a gain. A clip at the output rate
// played at pitch 1 is copied straight. The stream reads the clip as it plays, so a clip written
// while it plays (the microphone's recording ring) is heard with its new content, except for the few
// milliseconds the resampler has already read ahead.
//
// Nothing starts or stops with a step: the gain ramps over about 5 ms when a voice starts, resumes or
// changes gain, and a stop, pause, restart or clip change lets the old sound fade out over 5 ms while
// the voice's new state holds at once. A pitch change while playing takes effect from the next Render
// without a break in the sound (the resampler changes its step; a straight copy crossfades onto it).
// The mix goes through a look-ahead peak limiter (PeakLimiter): a mix within full scale passes bit for
// bit, a louder one is turned down, not bent. Everything is heard latencyFrames() after it is mixed.
//
// Calls with an unknown or destroyed VoiceId do nothing (queries answer "stopped, position 0").
class AudioMixer {
public:
    // Throws std::invalid_argument for a rate of 0 or less.
    explicit AudioMixer(int outputRate = 44100);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    using VoiceId = std::uint32_t;  // 0 is never a voice

    VoiceId CreateVoice();
    void DestroyVoice(VoiceId voice);  // a playing voice fades out as with Stop

    void SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip);  // stops the voice, position 0
    // Takes effect at once: a voice that stops looping ends with the pass it is playing.
    void SetLoop(VoiceId voice, bool loop);
    void SetGain(VoiceId voice, float gain);    // clamped to 0..1; not-a-number is ignored
    // Plain resampling: speed and pitch rise together, the speed exactly the pitch. Clamped to
    // 1/64..8; 0 or less is ignored.
    void SetPitch(VoiceId voice, float pitch);

    // Starts (or restarts) at that clip position. A looping voice wraps the position into the clip;
    // a non-looping one starts at 0 for negative positions and does not start at or past the end.
    void Play(VoiceId voice, double fromSeconds);
    // The clip frame Play starts from, by those rules; none when it does not start.
    static std::optional<int> StartFrame(const AudioClip& clip, bool loop, double fromSeconds);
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
    // The limiter's look-ahead, the same at every level: 64 frames (1.45 ms) at 44.1 kHz.
    int latencyFrames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tuvik
