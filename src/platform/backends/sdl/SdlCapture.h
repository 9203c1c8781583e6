#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/CaptureBackend.h"

namespace tuvik {

// The desktop's microphone: SDL's default capture device, opened mono float at the rate asked for
// (SDL converts from whatever the hardware gives). Samples arrive on SDL's audio thread and wait
// in a ring until the engine reads them; the device's own clock paces them, so the frame numbers
// of Open and Read are not used. Without a device, or when it cannot be opened, it says so once
// and the app runs without listening.
//
// Brings up SDL's audio subsystem for as long as it lives (SDL counts these, so a window that
// brought up video or audio itself is not disturbed).
class SdlCapture final : public CaptureBackend {
public:
    // At most backlogSeconds of audio that the engine has not read are kept; older samples go.
    explicit SdlCapture(double backlogSeconds = 1.0);
    ~SdlCapture() override;
    SdlCapture(const SdlCapture&) = delete;
    SdlCapture& operator=(const SdlCapture&) = delete;

    std::vector<std::string> Devices() const override;
    // Always the system's default capture device. An Open while open starts over.
    bool Open(int rate, int frame) override;
    void Close() override;
    void Read(int frame, std::vector<float>& out) override;

private:
    static void OnCaptured(void* self, std::uint8_t* bytes, int length);  // SDL's audio thread
    void Report(const std::string& reason) const;

    bool sdlAudio_ = false;
    double backlogSeconds_;
    std::uint32_t device_ = 0;
    mutable bool reported_ = false;

    std::mutex mutex_;  // guards the ring, which SDL's audio thread fills
    std::vector<float> ring_;
    std::size_t oldest_ = 0;
    std::size_t count_ = 0;
};

}  // namespace tuvik
