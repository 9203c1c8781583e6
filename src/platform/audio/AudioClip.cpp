#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace tuvik {

namespace {

int CheckedLength(const std::string& name, long long lengthFrames, int channels, int frequency) {
    if (lengthFrames <= 0 || lengthFrames > 0x7fffffff || (channels != 1 && channels != 2) || frequency <= 0)
        throw std::invalid_argument("audio clip \"" + name + "\" needs a length above 0 frames, 1 or 2 channels " +
                                    "and a frequency above 0 (got " + std::to_string(lengthFrames) + " frames, " +
                                    std::to_string(channels) + " channels, " + std::to_string(frequency) + " Hz)");
    return static_cast<int>(lengthFrames);
}

template <class Sample>
int FramesOf(const std::string& name, const std::vector<Sample>& samples, int channels, int frequency) {
    const long long frames = channels > 0 ? static_cast<long long>(samples.size()) / channels : 0;
    if (channels > 0 && samples.size() % static_cast<std::size_t>(channels) != 0)
        throw std::invalid_argument("audio clip \"" + name + "\": its " + std::to_string(samples.size()) +
                                    " samples are not whole frames of " + std::to_string(channels) + " channels");
    return CheckedLength(name, frames, channels, frequency);
}

constexpr float kStep = 1.0f / 32768.0f;

// Samples are read and written as relaxed atomics: the device's thread reads a recording clip that
// the microphone writes on the main thread while it plays. Either sees each sample whole, old or
// new, which is all a ring that is heard as it is written needs; on common hardware these are
// plain loads and stores.
float ToFloat(const float& s) { return std::atomic_ref(const_cast<float&>(s)).load(std::memory_order_relaxed); }
float ToFloat(const std::int16_t& s) {
    return static_cast<float>(std::atomic_ref(const_cast<std::int16_t&>(s)).load(std::memory_order_relaxed)) * kStep;
}
void Store(float& to, float s) { std::atomic_ref(to).store(s, std::memory_order_relaxed); }
void Store(std::int16_t& to, float s) {
    const auto sample = static_cast<std::int16_t>(std::clamp(std::lround(s * 32768.0f), -32768L, 32767L));
    std::atomic_ref(to).store(sample, std::memory_order_relaxed);
}

}  // namespace

AudioClip::AudioClip(std::string name, int lengthFrames, int channels, int frequency)
    : name_(std::move(name)),
      lengthFrames_(CheckedLength(name_, lengthFrames, channels, frequency)),
      channels_(channels),
      frequency_(frequency),
      samples_(std::vector<float>(static_cast<std::size_t>(lengthFrames) * static_cast<std::size_t>(channels), 0.0f)) {}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)),
      lengthFrames_(FramesOf(name_, samples, channels, frequency)),
      channels_(channels),
      frequency_(frequency),
      samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      lengthFrames_(FramesOf(name_, samples, channels, frequency)),
      channels_(channels),
      frequency_(frequency),
      samples_(std::move(samples)) {}

bool AudioClip::Accepts(std::size_t count, int offsetFrames) const {
    return offsetFrames >= 0 && offsetFrames < lengthFrames_ && count % static_cast<std::size_t>(channels_) == 0;
}

bool AudioClip::GetData(std::span<float> out, int offsetFrames) const {
    if (!Accepts(out.size(), offsetFrames)) return false;
    std::visit(
        [&](const auto& samples) {
            std::size_t from = static_cast<std::size_t>(offsetFrames) * static_cast<std::size_t>(channels_);
            std::size_t done = 0;
            while (done < out.size()) {
                const std::size_t n = std::min(out.size() - done, samples.size() - from);
                for (std::size_t i = 0; i < n; ++i) out[done + i] = ToFloat(samples[from + i]);
                done += n;
                from = 0;
            }
        },
        samples_);
    return true;
}

bool AudioClip::SetData(std::span<const float> in, int offsetFrames) {
    if (!Accepts(in.size(), offsetFrames)) return false;
    std::visit(
        [&](auto& samples) {
            std::size_t to = static_cast<std::size_t>(offsetFrames) * static_cast<std::size_t>(channels_);
            std::size_t done = 0;
            while (done < in.size()) {
                const std::size_t n = std::min(in.size() - done, samples.size() - to);
                for (std::size_t i = 0; i < n; ++i) Store(samples[to + i], in[done + i]);
                done += n;
                to = 0;
            }
        },
        samples_);
    return true;
}

std::vector<float> AudioClip::data() const {
    std::vector<float> out(static_cast<std::size_t>(lengthFrames_) * static_cast<std::size_t>(channels_));
    GetData(out, 0);
    return out;
}

}  // namespace tuvik
