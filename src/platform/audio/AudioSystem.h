#pragma once
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/CaptureBackend.h"
#include "platform/audio/Microphone.h"
#include "platform/audio/QueuedMixer.h"
#include "platform/core/FrameSystem.h"

namespace tuvik {

class AudioSource;
class Component;
class Engine;

// A sound device that pulls the mix on its own thread through QueuedMixer::SetRenderer (the
// desktop's speakers). The audio system keeps it and closes it before its mixer.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

// The engine's audio: the microphone (fed in the capture slot) and the mixer that plays every
// AudioSource (one frame of output in the mix slot, unless a device pulls it). Installed explicitly
// where the capture device matters, else on first use with a silent room.
class AudioSystem final : public FrameSystem {
public:
    static constexpr int kOutputRate = 44100;

    // Adds the audio system to the engine with this capture backend (null: a silent room). An engine
    // has at most one: a second Install is refused with an error line and returns the first.
    static AudioSystem& Install(Engine& engine, std::unique_ptr<CaptureBackend> microphone);
    static AudioSystem& Of(Engine& engine);

    AudioSystem(Engine& engine, std::unique_ptr<CaptureBackend> microphone);
    ~AudioSystem() override;

    Microphone& microphone() { return microphone_; }
    QueuedMixer& mixer();  // opened on first use
    // Receives every frame's mixed audio (interleaved stereo at kOutputRate) while no device pulls it.
    void SetListener(std::function<void(std::span<const float>)> listener);
    // The device that pulls the mix from now on, made on mixer() (null: back to frame-sliced mixing,
    // the old device closed).
    void SetOutput(std::unique_ptr<AudioOutput> output);

    // Told of every clip a player starts (observers: the headless run's event log).
    void SetPlayObserver(std::function<void(const AudioSource&)> observer);

    void Capture(const Time& time) override;
    void Mix(const Time& time) override;

private:
    friend class AudioSource;
    void Register(AudioSource& source);
    void NotePlay(const AudioSource& source);

    Engine& engine_;
    Microphone microphone_;
    std::unique_ptr<QueuedMixer> mixer_;
    std::unique_ptr<AudioOutput> output_;  // after the mixer: closed first
    std::vector<std::weak_ptr<Component>> sources_;
    std::function<void(std::span<const float>)> listener_;
    std::function<void(const AudioSource&)> playObserver_;
    std::vector<float> silence_;
};

}  // namespace tuvik
