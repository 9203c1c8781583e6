#include "platform/backends/sdl/SdlAudioOutput.h"

#include <SDL2/SDL.h>

#include <string>

#include "platform/audio/QueuedMixer.h"
#include "platform/core/Log.h"

namespace tuvik {

SdlAudioOutput::SdlAudioOutput(QueuedMixer& mixer, Options options) : mixer_(mixer), options_(std::move(options)) {
    sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudio_) {
        Log::Error(std::string("audio output: SDL audio is not available (") + SDL_GetError() + "); the app runs silent");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = AudioSystem::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(options_.blockFrames);
    want.callback = &SdlAudioOutput::OnPull;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the block size may change: SDL converts anything else the device wants.
    device_ = SDL_OpenAudioDevice(nullptr, SDL_FALSE, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
        Log::Error(std::string("audio output: cannot open the default sound device (") + SDL_GetError() +
                   "); the app runs silent");
        return;
    }
    blockFrames_ = have.samples;
    late_ = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(2 * periodSeconds()));
    const std::uint32_t device = device_;
    mixer_.SetRenderer([device](const std::function<void()>& body) {
        SDL_LockAudioDevice(device);
        body();
        SDL_UnlockAudioDevice(device);
    });
    SDL_PauseAudioDevice(device_, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // returns once the audio thread has let go of the mixer
        mixer_.SetRenderer({});
        if (underruns() > 0) Log::Info("audio output: underruns " + std::to_string(underruns()));
    }
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudioOutput::periodSeconds() const {
    return static_cast<double>(blockFrames_) / AudioSystem::kOutputRate;
}

void SdlAudioOutput::OnPull(void* self, std::uint8_t* bytes, int length) {
    auto& output = *static_cast<SdlAudioOutput*>(self);
    // SDL hands a byte buffer aligned for its samples.
    const std::span<float> block(reinterpret_cast<float*>(bytes), static_cast<std::size_t>(length) / sizeof(float));
    output.mixer_.Render(block);
    const auto now = Clock::now();
    if (output.lastHanded_ != Clock::time_point{} && now - output.lastHanded_ > output.late_)
        output.underruns_.fetch_add(1, std::memory_order_relaxed);
    output.lastHanded_ = now;
    if (output.options_.handed) output.options_.handed(block, now);
}

}  // namespace tuvik
