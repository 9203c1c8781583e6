#pragma once
#include <string>
#include <vector>

#include "SoundManager/SSoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace tuvik::test {

// The clip on each effect player of the sound manager that is playing, "-" for an idle one.
inline std::vector<std::string> PlayingEffects() {
    std::vector<std::string> names;
    auto& manager = SoundManager::SSoundManager::GetInstance();
    for (int i = 0; i < SoundManager::SSoundManager::maxAudioSource; ++i) {
        AudioSource* player = manager.effectPlayer(i);
        names.push_back(player->isPlaying() ? player->clip()->name() : "-");
    }
    return names;
}

// The frames the music's fade takes, with the first frame's step, which takes no time.
inline int MusicFadeFrames(const Engine& engine) {
    return static_cast<int>(SoundManager::SSoundManager::musicFadeSeconds * static_cast<float>(engine.fps())) + 2;
}

}  // namespace tuvik::test
