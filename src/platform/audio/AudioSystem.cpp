#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/RoomCapture.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
// Frames of output audio that belong to engine frame n, so that the sum over frames is exact.
int AudioFramesOf(int frame, int fps) {
    auto edge = [&](std::int64_t n) { return n * AudioSystem::kOutputRate / fps; };
    return static_cast<int>(edge(frame) - edge(frame - 1));
}
}  // namespace

AudioSystem& AudioSystem::Install(Engine& engine, std::unique_ptr<CaptureBackend> microphone) {
    if (auto* existing = engine.FindSystem<AudioSystem>()) {
        Log::Error("audio: the engine already has its audio system; the new microphone is not used");
        return *existing;
    }
    return engine.AddSystem(std::make_unique<AudioSystem>(engine, std::move(microphone)));
}

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (auto* existing = engine.FindSystem<AudioSystem>()) return *existing;
    return Install(engine, nullptr);
}

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<CaptureBackend> microphone)
    : engine_(engine),
      microphone_(microphone ? std::move(microphone) : RoomCapture::Silence(engine.fps()), engine.time()) {}

AudioSystem::~AudioSystem() = default;

QueuedMixer& AudioSystem::mixer() {
    if (!mixer_) mixer_ = std::make_unique<QueuedMixer>(kOutputRate);
    return *mixer_;
}

void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }

void AudioSystem::SetListener(std::function<void(std::span<const float>)> listener) {
    listener_ = std::move(listener);
}

void AudioSystem::Register(AudioSource& source) { sources_.push_back(source.weak_from_this()); }

void AudioSystem::SetPlayObserver(std::function<void(const AudioSource&)> observer) {
    playObserver_ = std::move(observer);
}

void AudioSystem::NotePlay(const AudioSource& source) {
    if (playObserver_) playObserver_(source);
}

void AudioSystem::Capture(const Time& time) { microphone_.BeginFrame(time.frameCount); }

void AudioSystem::Mix(const Time& time) {
    const int frames = AudioFramesOf(time.frameCount, engine_.fps());
    std::erase_if(sources_, [](const auto& w) { return w.expired(); });
    if (!mixer_) {
        if (listener_) {
            silence_.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
            listener_(silence_);
        }
        return;
    }
    for (auto& w : sources_)
        if (auto c = w.lock()) static_cast<AudioSource&>(*c).PushSettings();
    mixer_->Collect();
    if (mixer_->pulled()) return;
    auto out = mixer_->Render(frames);
    if (listener_) listener_(out);
}

}  // namespace tuvik
