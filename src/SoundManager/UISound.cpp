#include "SoundManager/UISound.h"

#include <cmath>

#include "SoundManager/SSoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Random.h"

namespace tuvik::SoundManager {

SoundComponent::SoundComponent() {
    // Bound at construction, so that another component may Restart this one before it wakes.
    RegisterInvokable("Play", static_cast<void (SoundComponent::*)()>(&SoundComponent::Play));
}

void SoundComponent::Start() {
    if (PlayOnStart) Restart();
}

void SoundComponent::OnDisable() {
    if (PlayOnDisable) Invoke("Play", 0);
}

void SoundComponent::Play() {
    const int count = EntryCount();
    if (count > 0) Play(Random::Range(0, count));
}

void SoundComponent::Play(int index) {
    if (index < 0 || index >= EntryCount()) return;
    std::shared_ptr<AudioClip> clip = EntryClip(index);
    SSoundManager::GetInstance().playSoundFX(clip, PlayOnLoop, Volumen);
    AudioClipLength = clip ? clip->length() : 0;
    Started(clip);
}

std::shared_ptr<AudioClip> SoundComponent::Clip(int index) const {
    return index >= 0 && index < EntryCount() ? EntryClip(index) : nullptr;
}

void SoundComponent::ScheduleTimedPlays() {
    if (std::isfinite(Repeat) && Repeat > 0)
        InvokeRepeating("Play", Delay, Repeat);
    else
        Invoke("Play", Delay);
}

void SoundComponent::CancelTimedPlays() {
    CancelInvoke();
    AudioClipLength = 0;
}

void UISound::Restart() { ScheduleTimedPlays(); }

void UISound::Stop() { CancelTimedPlays(); }

void UISound::Stop(int index) {
    if (index < 0 || index >= EntryCount()) return;
    SSoundManager::GetInstance().stopSFX(EntryClip(index));
    AudioClipLength = 0;
}

void UISound::StopAll() {
    SSoundManager::GetInstance().stopAllSFX();
    AudioClipLength = 0;
}

std::shared_ptr<AudioClip> UISound::EntryClip(int index) const {
    return soundData.getAudioClip(soundIndex[static_cast<std::size_t>(index)]);
}

void UITrSound::Restart() {
    Stop();
    ScheduleTimedPlays();
}

void UITrSound::Stop() {
    CancelTimedPlays();
    SSoundManager::GetInstance().stopSFX(currentClip);
}

void UITrSound::StopAll() {
    SSoundManager::GetInstance().StopAll();
    AudioClipLength = 0;
}

void UITrSound::StopAllFx() {
    SSoundManager::GetInstance().stopAllSFX();
    AudioClipLength = 0;
}

void UITrSound::StopMusic() { SSoundManager::GetInstance().stopMusic(); }

std::shared_ptr<AudioClip> UITrSound::EntryClip(int index) const {
    return soundData.getAudioClip(soundId[static_cast<std::size_t>(index)]);
}

}  // namespace tuvik::SoundManager
