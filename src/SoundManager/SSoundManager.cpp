#include "SoundManager/SSoundManager.h"

#include <stdexcept>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessState.h"
#include "platform/tween/TweenSystem.h"
#include "tweens/AudioVolumenTween.h"

namespace tuvik::SoundManager {

Ref<SSoundManager> SSoundManager::instance;

namespace {
ProcessStateReset resetInstance{"SSoundManager.instance", ResetStage::Managers, [] { SSoundManager::instance.reset(); }};
}  // namespace

SSoundManager& SSoundManager::GetInstance() {
    if (auto* existing = instance.get()) return *existing;
    Engine* engine = Engine::running();
    // Only engine code calls this, inside a frame or while a scene is built; without an engine
    // there is nowhere for the players to live.
    if (!engine) throw std::logic_error("SSoundManager::GetInstance: no engine is running");
    auto& manager = engine->persistentScene().CreateObject("SSoundManager").AddComponent<SSoundManager>();
    instance = Ref<SSoundManager>(manager);
    return manager;
}

void SSoundManager::Awake() {
    for (auto& player : m_SourceFX) player = Ref<AudioSource>(gameObject().AddComponent<AudioSource>());
    GameObject& musicObject = gameObject().scene().CreateObject("SSoundManagerMusic", &gameObject());
    auto& music = musicObject.AddComponent<AudioSource>();
    music.loop = true;
    music.volume = 1;
    m_SourceMusic = Ref<AudioSource>(music);
    auto& fade = musicObject.AddComponent<AudioVolumenTween>({.settings = [](AudioVolumenTween& t) {
        t.From = 0;
        t.Duration = musicFadeSeconds;
    }});
    fade.OnReverseCompleted.AddListener(this, &SSoundManager::MusicFadedOut);
    m_MusicFade = Ref<AudioVolumenTween>(fade);
    Log::Info("SoundManager CREADO!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
}

AudioSource* SSoundManager::effectPlayer(int index) const {
    return index >= 0 && index < maxAudioSource ? m_SourceFX[static_cast<std::size_t>(index)].get() : nullptr;
}

void SSoundManager::playSoundFX(const std::shared_ptr<AudioClip>& fx, bool isLoop, float volume) {
    if (!fx) return;
    for (auto& ref : m_SourceFX) {
        AudioSource* player = ref.get();
        if (!player || player->isPlaying()) continue;
        player->SetClip(fx);
        player->loop = isLoop;
        player->volume = GeneralSfxVolument * volume;
        player->Play();
        return;
    }
    // Every player is busy: the effect is dropped, nothing is cut.
}

void SSoundManager::playMusic(const std::shared_ptr<AudioClip>& music, bool loop) {
    AudioSource* player = m_SourceMusic.get();
    AudioVolumenTween* fade = m_MusicFade.get();
    if (!music || !player || !fade) return;
    fade->Reset();  // silent, and a fade out under way no longer lets the new clip go
    player->SetClip(music);
    player->loop = loop;
    player->Play();
    fade->To = GeneralMusicVolument;
    fade->PlayTween(true);
}

void SSoundManager::pauseMusic() {
    if (auto* player = m_SourceMusic.get()) player->Pause();
}

void SSoundManager::resumeMusic() {
    if (auto* player = m_SourceMusic.get()) player->UnPause();
}

void SSoundManager::stopMusic() {
    AudioSource* player = m_SourceMusic.get();
    AudioVolumenTween* fade = m_MusicFade.get();
    if (!player || !fade) return;
    if (!player->isPlaying()) {
        fade->Reset();
        MusicFadedOut();
        return;
    }
    if (!fade->Played) return;  // fading out already
    const float volume = player->volume;
    fade->Reset();
    fade->To = volume;
    fade->ReverseTween(true);
}

void SSoundManager::MusicFadedOut() {
    // Stopped and let go: the dances' music is megabytes, read again when it next plays.
    if (auto* player = m_SourceMusic.get()) player->SetClip(nullptr);
}

void SSoundManager::stopSFX(const std::shared_ptr<AudioClip>& sound) {
    if (!sound) return;
    for (auto& ref : m_SourceFX) {
        AudioSource* player = ref.get();
        if (player && player->isPlaying() && player->clip() && player->clip()->name() == sound->name()) {
            player->Stop();
            return;
        }
    }
}

void SSoundManager::stopAllSFX() {
    for (auto& ref : m_SourceFX)
        if (auto* player = ref.get()) player->Stop();
}

void SSoundManager::setVolumeMusic(float volume) {
    GeneralMusicVolument = volume;
    AudioSource* player = m_SourceMusic.get();
    if (!player) return;
    // A fade in gives way to the volume set; a fade out goes on to silence.
    AudioVolumenTween* fade = m_MusicFade.get();
    if (fade && !fade->Played && player->isPlaying()) return;
    if (fade) TweenSystem::Of(engine()).Stop(fade->gameObject());
    player->volume = volume;
}

void SSoundManager::setVolumeFX(float volume) {
    GeneralSfxVolument = volume;
    for (auto& ref : m_SourceFX)
        if (auto* player = ref.get()) player->volume = volume;
}

void SSoundManager::mute_all() {
    if (auto* player = m_SourceMusic.get()) player->mute = !player->mute;
    for (auto& ref : m_SourceFX)
        if (auto* player = ref.get()) player->mute = !player->mute;
}

void SSoundManager::StopAll() {
    stopAllSFX();
    stopMusic();
}

}  // namespace tuvik::SoundManager
