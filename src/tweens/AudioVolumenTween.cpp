#include "tweens/AudioVolumenTween.h"

#include "platform/audio/AudioSource.h"

namespace tuvik {

void AudioVolumenTween::PlayTween(bool force) {
    Note("PlayTween", force);
    Forward(force);
}

void AudioVolumenTween::ReverseTween(bool force) {
    Note("ReverseTween", force);
    Reverse(force, OnReverseStart, OnReverseCompleted);
}

void AudioVolumenTween::ToggleTween() {
    Note("ToggleTween");
    Toggle(OnReverseStart, OnReverseCompleted);
}

void AudioVolumenTween::Reset() {
    Note("Reset");
    StopTweens();
    target.Set(gameObject().GetComponent<AudioSource>());
    Write(From);
    AutoLaunched = false;
    Played = false;
}

void AudioVolumenTween::Write(float volume) {
    if (auto* source = Find(target)) source->volume = volume;
}

}  // namespace tuvik
