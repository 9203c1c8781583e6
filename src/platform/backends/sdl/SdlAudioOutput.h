#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/audio/AudioSystem.h"

namespace tuvik {

class QueuedMixer;

// The speakers: SDL's default output device, opened float stereo at AudioSystem::kOutputRate with
// small blocks, pulling the mix on SDL's audio thread (QueuedMixer::SetRenderer), so that a sound
// commanded in a frame starts at the device's next block. Without a device it says so in one line
// and the mixer goes on rendering in the frame, unheard.
//
// An underrun is a block handed over late: the device is taken to hold the block it plays and the
// one after, so a hand-over more than two periods after the one before means it ran out (the
// callback came late, or the mix took too long). They are counted and summed up in one line when
// the output closes.
//
// Brings up SDL's audio subsystem for as long as it lives (SDL counts these).
class SdlAudioOutput final : public AudioOutput {
public:
    using Clock = std::chrono::steady_clock;
    struct Options {
        int blockFrames = 256;  // 5.8 ms at 44.1 kHz; the device may choose another size
        // Told on the audio thread of every block as it is handed over, and when (measurements).
        std::function<void(std::span<const float> block, Clock::time_point handed)> handed = {};
    };

    // Opens the device and starts pulling; on failure logs one line and stays silent.
    SdlAudioOutput(QueuedMixer& mixer, Options options);
    explicit SdlAudioOutput(QueuedMixer& mixer) : SdlAudioOutput(mixer, Options{}) {}
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    bool isOpen() const { return device_ != 0; }
    int blockFrames() const { return blockFrames_; }  // as the device opened
    double periodSeconds() const;
    int underruns() const { return underruns_.load(std::memory_order_relaxed); }

private:
    static void OnPull(void* self, std::uint8_t* bytes, int length);  // SDL's audio thread

    QueuedMixer& mixer_;
    Options options_;
    bool sdlAudio_ = false;
    std::uint32_t device_ = 0;
    int blockFrames_ = 0;
    Clock::duration late_{};                 // two periods
    Clock::time_point lastHanded_{};         // the audio thread's
    std::atomic<int> underruns_{0};
};

}  // namespace tuvik
