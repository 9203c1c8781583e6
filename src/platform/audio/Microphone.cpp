/*
 * Records from a capture backend into a clip that the caller shares while it fills. Start opens
 * the backend and creates the clip, BeginFrame copies in each later frame's samples, and End
 * closes the backend and lets go of the clip. Only the first listed device, or an empty name, is
 * accepted.
 */
#include "platform/audio/Microphone.h"

#include <algorithm>
#include <span>

#include "platform/audio/AudioClip.h"
#include "platform/audio/CaptureBackend.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace tuvik {

Microphone::Microphone(std::unique_ptr<CaptureBackend> backend, const Time& time)
    : backend_(std::move(backend)), time_(time), devices_(backend_->Devices()) {}

Microphone::~Microphone() {
    // Closed directly, because End does nothing when the cached device list is empty.
    if (recording_) backend_->Close();
}

const std::vector<std::string>& Microphone::devices() {
    devices_ = backend_->Devices();
    return devices_;
}

bool Microphone::IsDefault(std::string_view device) const {
    // The list as last asked for: the per-frame queries must not allocate.
    if (devices_.empty()) return false;
    return device.empty() || device == devices_.front();
}

std::shared_ptr<AudioClip> Microphone::Start(std::string_view device, bool loop, int lengthSeconds,
                                             int frequency) {
    // Refreshes the cached list that IsDefault checks.
    devices();
    if (!IsDefault(device)) {
        Log::Error("Microphone: no device \"" + std::string(device) + "\"");
        return nullptr;
    }
    // Multiplied in 64 bits; the cap keeps the int product below from overflowing. 86400 s at
    // 44100 Hz is 3,810,240,000 samples and is refused.
    if (lengthSeconds <= 0 || frequency <= 0 || static_cast<long long>(lengthSeconds) * frequency > 1'000'000'000LL) {
        Log::Error("Microphone: a recording needs a positive length and rate");
        return nullptr;
    }
    // Comes after the checks, so a refused request leaves a running recording alone.
    End(device);
    if (!backend_->Open(frequency, time_.frameCount)) return nullptr;
    clip_ = std::make_shared<AudioClip>("Microphone", lengthSeconds * frequency, 1, frequency);
    recording_ = true;
    loop_ = loop;
    startFrame_ = time_.frameCount;
    position_ = 0;
    return clip_;
}

void Microphone::End(std::string_view device) {
    if (!recording_ || !IsDefault(device)) return;
    backend_->Close();
    recording_ = false;
    position_ = 0;
    clip_.reset();  // the clip itself lives on with whoever plays it
}

bool Microphone::IsRecording(std::string_view device) const { return recording_ && IsDefault(device); }

int Microphone::GetPosition(std::string_view device) const {
    return IsRecording(device) ? position_ : 0;
}

void Microphone::BeginFrame(int frame) {
    // The backend may be read only in frames after the one it was opened in.
    if (!recording_ || frame <= startFrame_) return;
    backend_->Read(frame, captured_);
    std::span<const float> rest(captured_);
    const int length = clip_->samples();
    // A chunk may cross the clip's end: with length 1000, position 900 and 250 samples, 100 go in
    // at 900 and 150 at 0, leaving position 150.
    while (!rest.empty()) {
        const auto room = static_cast<std::size_t>(length - position_);
        const auto n = std::min(room, rest.size());
        clip_->SetData(rest.first(n), position_);
        rest = rest.subspan(n);
        position_ += static_cast<int>(n);
        if (position_ == length) {
            if (!loop_) {  // a clip that does not loop ends the recording when full
                // End releases clip_, so the loop must not go on; the rest of the chunk is
                // dropped.
                End("");
                return;
            }
            position_ = 0;
        }
    }
}

}  // namespace tuvik
