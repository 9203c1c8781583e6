#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tuvik {

class AudioClip;
class CaptureBackend;
struct Time;

// The engine's microphone: records from the capture backend into a clip, one frame at a time.
// In the frame in which a recording starts its position is 0; at the start of every later frame the
// clip receives what was captured during the previous frame. Device "" means the default device.
class Microphone {
public:
    Microphone(std::unique_ptr<CaptureBackend> backend, const Time& time);
    ~Microphone();

    const std::vector<std::string>& devices();
    // A new clip of lengthSeconds × frequency samples, or null when there is no such device or it
    // cannot capture. A recording already running on the device is ended first.
    std::shared_ptr<AudioClip> Start(std::string_view device, bool loop, int lengthSeconds, int frequency);
    void End(std::string_view device);
    bool IsRecording(std::string_view device) const;
    // Samples written since the recording began, wrapped at the clip's length; 0 when not recording.
    int GetPosition(std::string_view device) const;

    // Called by the engine at the start of every frame.
    void BeginFrame(int frame);

private:
    bool IsDefault(std::string_view device) const;

    std::unique_ptr<CaptureBackend> backend_;
    const Time& time_;
    std::shared_ptr<AudioClip> clip_;
    bool recording_ = false;
    bool loop_ = false;
    int startFrame_ = 0;
    int position_ = 0;
    std::vector<float> captured_;
    std::vector<std::string> devices_;
};

}  // namespace tuvik
