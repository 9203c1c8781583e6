#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"

namespace tuvik {

QueuedMixer& AudioSource::Mixer() const { return AudioSystem::Of(engine()).mixer(); }

void AudioSource::Awake() {
    voice_ = Mixer().CreateVoice();
    hasVoice_ = voice_ != 0;
    AudioSystem::Of(engine()).Register(*this);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (hasVoice_) Mixer().DestroyVoice(voice_);
    hasVoice_ = false;
}

void AudioSource::PushSettings() {
    if (!hasVoice_) return;
    auto& mixer = Mixer();
    mixer.SetLoop(voice_, loop);
    mixer.SetGain(voice_, mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f));
    mixer.SetPitch(voice_, std::max(pitch, 0.0f));
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    clip_ = std::move(clip);
    paused_ = false;
    started_ = false;
    startTime_ = 0;
    if (hasVoice_) Mixer().SetClip(voice_, clip_);
}

bool AudioSource::PlayedOut() const {
    return started_ && !paused_ && hasVoice_ && !Mixer().IsPlaying(voice_);
}

float AudioSource::time() const {
    if (PlayedOut()) return 0;
    if (started_) return static_cast<float>(Mixer().Position(voice_));
    return startTime_;
}

void AudioSource::SetTime(float seconds) {
    const float length = clip_ ? clip_->length() : 0.0f;
    seconds = std::clamp(seconds, 0.0f, length);
    startTime_ = seconds;
    if (PlayedOut()) started_ = false;
    if (!started_) return;
    auto& mixer = Mixer();
    mixer.Play(voice_, seconds);
    if (paused_) mixer.Pause(voice_);
}

bool AudioSource::isPlaying() const {
    return hasVoice_ && !paused_ && Mixer().IsPlaying(voice_);
}

void AudioSource::Play() {
    if (!hasVoice_ || !clip_ || !isActiveAndEnabled()) return;
    if (PlayedOut()) startTime_ = 0;
    PushSettings();
    paused_ = false;
    started_ = true;
    Mixer().Play(voice_, startTime_);
    AudioSystem::Of(engine()).NotePlay(*this);
}

void AudioSource::Stop() {
    paused_ = false;
    started_ = false;
    startTime_ = 0;
    if (hasVoice_) Mixer().Stop(voice_);
}

void AudioSource::Pause() {
    if (!isPlaying()) return;
    paused_ = true;
    Mixer().Pause(voice_);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    Mixer().Resume(voice_);
}

}  // namespace tuvik
