#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tuvik {

// A sound held in memory: interleaved samples, nominally -1..1. Reads and writes wrap at the end,
// because a recording clip is a ring the microphone keeps writing into while it is played.
//
// A clip keeps its samples as it was given them: floats, or the 16-bit integers of a 16-bit file
// (sample / 32768, read back exactly as the file's reader gives them), which take half the memory.
class AudioClip {
public:
    // A silent clip of floats. Throws std::invalid_argument unless lengthFrames > 0, channels is 1 or
    // 2 and frequency > 0.
    AudioClip(std::string name, int lengthFrames, int channels, int frequency);
    // A clip of these samples, whole frames of them (the same rules; a partial frame at the end is
    // an error too).
    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);
    AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples);

    const std::string& name() const { return name_; }
    int samples() const { return lengthFrames_; }  // length in frames (per channel)
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    float length() const { return static_cast<float>(lengthFrames_) / static_cast<float>(frequency_); }
    bool sixteenBit() const { return std::holds_alternative<std::vector<std::int16_t>>(samples_); }

    // Copies out.size() / channels frames starting at frame offsetFrames, wrapping past the end to the
    // start (as often as needed). Returns false, and copies nothing, when offsetFrames is outside
    // [0, samples) or out.size() is not a multiple of channels. Never allocates.
    bool GetData(std::span<float> out, int offsetFrames) const;
    // The same rules, writing into the clip; a 16-bit clip keeps each sample rounded to 16 bits,
    // clamped to -1..32767/32768.
    bool SetData(std::span<const float> in, int offsetFrames);

    // Every sample as a float, for checking what a clip holds.
    std::vector<float> data() const;

private:
    bool Accepts(std::size_t count, int offsetFrames) const;

    std::string name_;
    int lengthFrames_;
    int channels_;
    int frequency_;
    std::variant<std::vector<float>, std::vector<std::int16_t>> samples_;
};

}  // namespace tuvik
