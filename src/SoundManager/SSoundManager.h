#pragma once
#include <array>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {
class AudioClip;
class AudioSource;
class AudioVolumenTween;
}  // namespace tuvik

namespace tuvik::SoundManager {

// The one process-wide player of sound effects and music: a pool of three effect players and one
// music player, on an object of its own in the persistent scene of the running engine. Every voice
// line, interface sound and animation sound goes through it. The music fades in as it starts and
// out as it stops.
class SSoundManager : public Component {
public:
    static constexpr int maxAudioSource = 3;
    static Ref<SSoundManager> instance;

    // Creates the manager on the first call (in the running engine, which must exist), then returns
    // it. An instance whose engine has gone is made again in the one running now.
    static SSoundManager& GetInstance();

    void playSoundFX(const std::shared_ptr<AudioClip>& fx, bool isLoop, float volume);
    static constexpr float musicFadeSeconds = 0.6f;

    // From the start, fading in to the music volume (from silence, a fade out under way given up).
    void playMusic(const std::shared_ptr<AudioClip>& music, bool loop);
    void pauseMusic();
    void resumeMusic();
    // Fades the music out from where it is and lets its clip go at the end; a paused one at once.
    void stopMusic();
    void stopSFX(const std::shared_ptr<AudioClip>& sound);
    void stopAllSFX();
    void setVolumeMusic(float volume);
    void setVolumeFX(float volume);
    void mute_all();
    void StopAll();
    float GetFxVolume() const { return GeneralSfxVolument; }
    float GetMusicVolume() const { return GeneralMusicVolument; }

    // The players, for observers and tests.
    AudioSource* effectPlayer(int index) const;
    AudioSource* musicPlayer() const { return m_SourceMusic.get(); }

protected:
    void Awake() override;

private:
    std::array<Ref<AudioSource>, maxAudioSource> m_SourceFX;
    void MusicFadedOut();

    Ref<AudioSource> m_SourceMusic;  // on an object of its own, for its fade to find
    Ref<AudioVolumenTween> m_MusicFade;
    float GeneralSfxVolument = 1;
    float GeneralMusicVolument = 1;
};

}  // namespace tuvik::SoundManager
