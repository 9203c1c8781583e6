#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/SpscQueue.h"

namespace tuvik {

class AudioClip;

// The engine's mixer as the main thread sees it, whoever renders it: headless the frame's Mix slot
// calls Render on the main thread; on the desktop the sound device pulls small blocks on its own
// thread (SetRenderer). The main thread's commands (the AudioMixer calls of the same names) go
// through a lock-free queue that the renderer applies at the start of the next block, in order; after
// each block it publishes every voice's state, which the queries read. Until the renderer has applied
// a voice's last command, the queries answer with the state that command gives (so after Play,
// IsPlaying is true at once), exactly as AudioMixer would: a headless run hears and reads the same as
// with the mixer called directly.
//
// Making and destroying voices changes the mixer's structure, so they run with the renderer kept out
// (the device's lock; rare, at scene changes) and apply whatever is queued first. The renderer's side
// allocates nothing, locks nothing and logs nothing, but for libsoxr's resampler, made inside the
// mixer the first time a voice is pitched or plays a clip at another rate (and the mixer's one error
// line should that fail). Clips are never let go on
// the renderer's thread: the main thread holds a replaced clip until the renderer has applied the
// replacement (Collect lets go of those).
class QueuedMixer {
public:
    using VoiceId = AudioMixer::VoiceId;
    // The longest block Render takes; longer requests are rendered in pieces.
    static constexpr int kMaxBlockFrames = 2048;

    explicit QueuedMixer(int outputRate);
    ~QueuedMixer();
    QueuedMixer(const QueuedMixer&) = delete;
    QueuedMixer& operator=(const QueuedMixer&) = delete;

    // The main thread's side.
    VoiceId CreateVoice();
    void DestroyVoice(VoiceId voice);
    void SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip);
    void SetLoop(VoiceId voice, bool loop);
    void SetGain(VoiceId voice, float gain);
    void SetPitch(VoiceId voice, float pitch);
    void Play(VoiceId voice, double fromSeconds);
    void Pause(VoiceId voice);
    void Resume(VoiceId voice);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice) const;
    bool IsPaused(VoiceId voice) const;
    double Position(VoiceId voice) const;  // seconds, as of the last block (or the last command)

    // Lets go of the clips the renderer no longer holds, and queues the commands that found the
    // queue full. Once a frame.
    void Collect();

    // A device renders from now on (null: the main thread again, through Render). `exclusive` runs a
    // body while the device's thread is kept out of Render. Set before the device starts and cleared
    // after it has stopped.
    void SetRenderer(std::function<void(const std::function<void()>&)> exclusive);
    bool pulled() const { return pulled_; }

    // The renderer's side: applies the queued commands, mixes `frames` (see AudioMixer::Render) into
    // `out` (2 × frames floats) and publishes the voices' state.
    void Render(std::span<float> out);
    // The same for the frame's Mix slot, on the main thread, with every command given so far: the
    // frames mixed, valid until the next Render.
    std::span<const float> Render(int frames);

    int outputRate() const { return outputRate_; }
    // The mixer's look-ahead, fixed when it is made (AudioMixer::latencyFrames).
    int latencyFrames() const { return mixer_.latencyFrames(); }

private:
    enum class State : std::uint8_t { Stopped, Playing, Paused };
    struct Command {
        enum class Kind : std::uint8_t { SetClip, SetLoop, SetGain, SetPitch, Play, Pause, Resume, Stop };
        Kind kind = Kind::Stop;
        VoiceId voice = 0;
        float value = 0;
        double seconds = 0;
        std::shared_ptr<const AudioClip> clip = {};
        std::uint64_t sequence = 0;
    };
    // Written by the renderer after each block, read by the main thread.
    struct Published {
        std::atomic<State> state{State::Stopped};
        std::atomic<double> position{0};
    };
    struct Voice {
        std::unique_ptr<Published> published = std::make_unique<Published>();
        // What the main thread last commanded, the state it gives, and the command's number.
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        State state = State::Stopped;
        double position = 0;
        std::uint64_t commanded = 0;
    };
    struct Seen {
        State state;
        double position;
    };

    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    Seen Current(const Voice& voice) const;
    void Send(Command command);
    void Commanded(Voice& voice, State state, double position);
    void Apply(Command& command);
    void ApplyQueued();
    void Drain();
    void Publish();

    int outputRate_;
    AudioMixer mixer_;

    // The main thread's.
    std::map<VoiceId, Voice> voices_;
    std::uint64_t sent_ = 0;
    std::deque<Command> overflow_;  // commands that found the queue full, oldest first
    std::deque<std::pair<std::uint64_t, std::shared_ptr<const AudioClip>>> retired_;  // until applied
    std::function<void(const std::function<void()>&)> exclusive_;
    bool pulled_ = false;

    // Shared: the queue, what the renderer has applied, and the voices it publishes (changed only
    // with the renderer kept out).
    SpscQueue<Command, 4096> queue_;
    std::atomic<std::uint64_t> applied_{0};
    std::vector<std::pair<VoiceId, Published*>> publishing_;
    // The renderer's: the command being taken from the queue, and the last one applied.
    Command popped_;
    std::uint64_t applying_ = 0;
};

}  // namespace tuvik
