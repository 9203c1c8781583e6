#include "platform/backends/sdl/DesktopAudio.h"

#include <memory>

#include "platform/audio/AudioSystem.h"
#include "platform/backends/sdl/SdlAudioOutput.h"

namespace tuvik {

void ConnectSpeakers(AudioSystem& audio) {
    auto speakers = std::make_unique<SdlAudioOutput>(audio.mixer());
    if (speakers->isOpen()) audio.SetOutput(std::move(speakers));
}

}  // namespace tuvik
