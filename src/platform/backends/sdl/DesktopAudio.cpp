#include "platform/backends/sdl/DesktopAudio.h"

#include <memory>
#include <span>

#include "platform/audio/AudioSystem.h"
#include "platform/backends/sdl/OpenAlOutput.h"

namespace tuvik {

void ConnectSpeakers(AudioSystem& audio) {
    // std::function wants a copyable callable, so the listener shares the one output.
    audio.SetListener([output = std::make_shared<OpenAlOutput>()](std::span<const float> mix) {
        output->Play(mix);
    });
}

}  // namespace tuvik
