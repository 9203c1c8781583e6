#pragma once
#include <memory>
#include <span>

namespace tuvik {

// The speakers: the engine's mix, one frame at a time, streamed to OpenAL's default output device
// through one source and a few recycled buffers. Without a device it is silent and says so once;
// a device that stops working while it plays (OpenAL reports it disconnected) is closed the same way.
//
// The frames come from the app's timer and the device plays by its own clock, so the queue
// wanders. Each Play leaves about one frame plus kCushionSeconds queued, which rides out a late
// frame; the queue runs dry only when a frame is later than that, and then the source restarts
// behind a cushion of silence (counted, and summed up in one line when the output closes). When
// frames come faster than the device plays and more than kSlackSeconds above that level is
// queued, the oldest audio is skipped, back down to it: the latency stays bounded instead of
// growing with the drift.
class OpenAlOutput {
public:
    static constexpr double kCushionSeconds = 0.04;
    static constexpr double kSlackSeconds = 0.04;

    // Opens the default device; on failure logs one line and stays silent.
    OpenAlOutput();
    ~OpenAlOutput();
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    bool isOpen() const { return device_ != nullptr; }

    // Queues one frame of interleaved stereo at AudioSystem::kOutputRate. Never waits.
    void Play(std::span<const float> stereo);

    // Audio queued that the device has not played yet.
    double queuedSeconds() const;
    // Times the queue ran dry and the source was restarted.
    int underruns() const { return underruns_; }
    // Oldest audio skipped to keep the latency bounded.
    double droppedSeconds() const;

private:
    struct Device;
    std::unique_ptr<Device> device_;
    int underruns_ = 0;
    long long droppedFrames_ = 0;
};

}  // namespace tuvik
