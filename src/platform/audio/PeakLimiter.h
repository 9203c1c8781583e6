#pragma once
#include <cstdint>
#include <span>
#include <vector>

namespace tuvik {

// Keeps interleaved stereo under full scale by turning its gain down, never by bending the waveform:
// a look-ahead peak limiter. Everything comes out lookAheadFrames() later than it goes in, at every
// level, so the delay never changes; while no peak in reach is over kCeiling the gain is exactly 1 and
// the samples come out bit for bit as they went in.
//
// The gain, one for both channels so the stereo image stays put, is the lowest a peak needs within
// the look-ahead and hold windows, released exponentially back to 1, then averaged over the
// look-ahead: it glides down to what a peak needs by the time the peak comes out, and up again with
// no step. Blocks of any length may be processed; the state carries over from one to the next, and
// nothing is allocated once the longest block has been seen.
class PeakLimiter {
public:
    // Just under full scale: the 16-bit converters (×32767, rounded) never reach their clip value.
    static constexpr float kCeiling = 0.9999f;

    // Throws std::invalid_argument for a rate of 0 or less.
    explicit PeakLimiter(int rate);

    // In place. Samples that are not finite come out as 0.
    void Process(std::span<float> stereo);

    // The delay at that rate: 64 frames (1.45 ms) at 44.1 kHz.
    static int LookAheadFrames(int rate);
    int lookAheadFrames() const { return lookAhead_; }

private:
    bool Idle() const;
    float NextGain(float peak);
    void Delay(std::span<float> stereo);

    struct Need {
        std::int64_t frame;  // input frame it came from
        float gain;          // below 1
    };

    int lookAhead_;
    int hold_;             // frames a need is kept, the look-ahead's included
    double releaseStep_;   // per frame, of the way left to go
    std::vector<float> delay_, scratch_;  // the look-ahead's frames, interleaved
    // The lowest needs within the hold, lowest first (each later one higher): a ring of hold_ slots.
    std::vector<Need> needs_;
    std::size_t needsFirst_ = 0, needsCount_ = 0;
    std::int64_t frame_ = 0;  // input frames so far
    double released_ = 1;     // the held need, after the release
    // The released gain over the look-ahead, in fixed point, so that the running sum never drifts and
    // adds up to exactly lookAhead_ · kUnity when every value is 1.
    std::vector<std::int32_t> averaged_;
    std::size_t averagedAt_ = 0;
    std::int64_t averagedSum_;
    std::vector<float> gains_;  // per frame of the block being processed
};

}  // namespace tuvik
