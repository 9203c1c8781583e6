/*
 * Moves mono float samples from SDL's audio thread to the engine through a ring: the callback
 * appends, and Read takes the whole backlog and empties it. Open sizes the ring before it starts
 * the device, because the callback indexes modulo that size. One mutex covers the ring and its two
 * counters.
 */
#include "platform/backends/sdl/SdlCapture.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"

namespace tuvik {
namespace {
// SDL's buffer in frames: a power of two near 20 ms, so samples come in small steady steps.
Uint16 BufferFrames(int rate) {
    // At 48000 Hz, 48000 / 50 = 960 rounds up to 1024 frames, about 21 ms. The upper clamp also
    // keeps the result within Uint16.
    return static_cast<Uint16>(std::clamp(std::bit_ceil(static_cast<unsigned>(rate / 50)), 64u, 16384u));
}
}  // namespace

SdlCapture::SdlCapture(double backlogSeconds) : backlogSeconds_(backlogSeconds) {
    sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudio_) Report(std::string("SDL audio is not available (") + SDL_GetError() + ")");
}

SdlCapture::~SdlCapture() {
    // The device closes before its subsystem may go; the quit balances only an init that
    // succeeded.
    Close();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlCapture::Report(const std::string& reason) const {
    if (reported_) return;
    reported_ = true;
    Log::Error("microphone: " + reason + "; the app runs without listening");
}

std::vector<std::string> SdlCapture::Devices() const {
    std::vector<std::string> names;
    if (!sdlAudio_) return names;
    const int count = SDL_GetNumAudioDevices(SDL_TRUE);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, SDL_TRUE)) names.emplace_back(name);
    if (names.empty()) Report("no capture device");
    return names;
}

bool SdlCapture::Open(int rate, int) {
    Close();
    if (!sdlAudio_ || rate < 1) return false;
    {
        std::lock_guard lock(mutex_);
        // At least one sample, so the callback's modulo never divides by zero.
        ring_.assign(static_cast<std::size_t>(std::max(1.0, std::ceil(backlogSeconds_ * rate))), 0.0f);
        oldest_ = 0;
        count_ = 0;
    }
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = BufferFrames(rate);
    want.callback = &SdlCapture::OnCaptured;
    want.userdata = this;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to exactly what want asks for, so have needs no check.
    device_ = SDL_OpenAudioDevice(nullptr, SDL_TRUE, &want, &have, 0);
    if (device_ == 0) {
        Report(std::string("cannot open the default capture device (") + SDL_GetError() + ")");
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlCapture::Close() {
    if (device_ == 0) return;
    // The mutex must not be held here: closing waits for the callback, which takes it.
    SDL_CloseAudioDevice(device_);  // returns once SDL's audio thread has let go of us
    device_ = 0;
    std::lock_guard lock(mutex_);
    count_ = 0;
}

void SdlCapture::OnCaptured(void* self, std::uint8_t* bytes, int length) {
    auto& capture = *static_cast<SdlCapture*>(self);
    const std::size_t samples = static_cast<std::size_t>(length) / sizeof(float);
    std::lock_guard lock(capture.mutex_);
    const std::size_t size = capture.ring_.size();
    for (std::size_t i = 0; i < samples; ++i) {
        // In a full ring the next slot is the oldest sample's. With size 4, oldest_ 1 and count_
        // 4, slot (1 + 4) % 4 = 1 is overwritten and oldest_ becomes 2.
        std::memcpy(&capture.ring_[(capture.oldest_ + capture.count_) % size], bytes + i * sizeof(float),
                    sizeof(float));
        if (capture.count_ < size) ++capture.count_;
        else capture.oldest_ = (capture.oldest_ + 1) % size;
    }
}

// Replaces whatever out held, oldest sample first; out ends empty when nothing has arrived.
void SdlCapture::Read(int, std::vector<float>& out) {
    std::lock_guard lock(mutex_);
    out.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) out[i] = ring_[(oldest_ + i) % ring_.size()];
    oldest_ = 0;
    count_ = 0;
}

}  // namespace tuvik
