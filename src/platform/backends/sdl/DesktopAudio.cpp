#include "platform/backends/sdl/DesktopAudio.h"

#include <memory>
#include <span>

#include "platform/audio/AudioSystem.h"
#include "platform/backends/sdl/OpenAlOutput.h"
#include "platform/backends/sdl/SdlCapture.h"

namespace tuvik {

AudioSystem& InstallDesktopAudio(Engine& engine) {
    AudioSystem& audio = AudioSystem::Install(engine, std::make_unique<SdlCapture>());
    // The listener owns the output, so the device closes with the audio system.
    audio.SetListener([output = std::make_shared<OpenAlOutput>()](std::span<const float> mix) {
        output->Play(mix);
    });
    return audio;
}

}  // namespace tuvik
