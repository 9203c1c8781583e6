#include "platform/backends/sdl/DesktopAudio.h"

#include <memory>
#include <utility>

#include "platform/audio/AudioSystem.h"

namespace tuvik {

void ConnectSpeakers(AudioSystem& audio, SdlAudioOutput::Options options) {
    auto speakers = std::make_unique<SdlAudioOutput>(audio.mixer(), std::move(options));
    if (speakers->isOpen()) audio.SetOutput(std::move(speakers));
}

}  // namespace tuvik
