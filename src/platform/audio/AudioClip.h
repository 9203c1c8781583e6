#pragma once
#include <span>
#include <string>
#include <vector>

namespace tuvik {

// A sound held in memory: interleaved float samples, nominally -1..1. Reads and writes wrap at the end,
// because a recording clip is a ring the microphone keeps writing into while it is played.
class AudioClip {
public:
    // A silent clip. Throws std::invalid_argument unless lengthFrames > 0, channels is 1 or 2 and
    // frequency > 0.
    AudioClip(std::string name, int lengthFrames, int channels, int frequency);

    const std::string& name() const { return name_; }
    int samples() const { return lengthFrames_; }  // length in frames (per channel)
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const { return static_cast<float>(lengthFrames_) / static_cast<float>(frequency_); }

    // Copies out.size() / channels frames starting at frame offsetFrames, wrapping past the end to the
    // start (as often as needed). Returns false, and copies nothing, when offsetFrames is outside
    // [0, samples) or out.size() is not a multiple of channels. Never allocates.
    bool GetData(std::span<float> out, int offsetFrames) const;
    // The same rules, writing into the clip.
    bool SetData(std::span<const float> in, int offsetFrames);

    std::span<const float> data() const { return samples_; }

private:
    bool Accepts(std::size_t count, int offsetFrames) const;

    std::string name_;
    int lengthFrames_;
    int channels_;
    int frequency_;
    std::vector<float> samples_;
};

}  // namespace tuvik
