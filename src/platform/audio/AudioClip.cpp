#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <stdexcept>

namespace tuvik {

namespace {

int CheckedLength(const std::string& name, int lengthFrames, int channels, int frequency) {
    if (lengthFrames <= 0 || (channels != 1 && channels != 2) || frequency <= 0)
        throw std::invalid_argument("audio clip \"" + name + "\" needs a length above 0 frames, 1 or 2 channels " +
                                    "and a frequency above 0 (got " + std::to_string(lengthFrames) + " frames, " +
                                    std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz)");
    return lengthFrames;
}

}  // namespace

AudioClip::AudioClip(std::string name, int lengthFrames, int channels, int frequency)
    : name_(std::move(name)),
      lengthFrames_(CheckedLength(name_, lengthFrames, channels, frequency)),
      channels_(channels),
      frequency_(frequency),
      samples_(static_cast<std::size_t>(lengthFrames) * static_cast<std::size_t>(channels), 0.0f) {}

bool AudioClip::Accepts(std::size_t count, int offsetFrames) const {
    return offsetFrames >= 0 && offsetFrames < lengthFrames_ && count % static_cast<std::size_t>(channels_) == 0;
}

bool AudioClip::GetData(std::span<float> out, int offsetFrames) const {
    if (!Accepts(out.size(), offsetFrames)) return false;
    std::size_t from = static_cast<std::size_t>(offsetFrames) * static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < out.size()) {
        std::size_t n = std::min(out.size() - done, samples_.size() - from);
        std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(from), n, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += n;
        from = 0;
    }
    return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetFrames) {
    if (!Accepts(in.size(), offsetFrames)) return false;
    std::size_t to = static_cast<std::size_t>(offsetFrames) * static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < in.size()) {
        std::size_t n = std::min(in.size() - done, samples_.size() - to);
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(done), n, samples_.begin() + static_cast<std::ptrdiff_t>(to));
        done += n;
        to = 0;
    }
    return true;
}

}  // namespace tuvik
