#include "platform/audio/PeakLimiter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace tuvik {

namespace {

// 64 frames at 44.1 kHz: enough to glide down to a peak without a click, short enough to stay
// unheard as a delay.
constexpr double kLookAheadSeconds = 0.00145;
// A need is held for 10 ms, so that the gain does not rise between the crests of a loud tone down to
// 50 Hz and fall again at each one (which would be distortion).
constexpr double kHoldSeconds = 0.010;
// The release is exponential (time constant 18 ms) towards a point 1% past unity, so that it lands on
// exactly 1 within 18 ms · ln(101) ≈ 83 ms from any depth.
constexpr double kReleaseSeconds = 0.018;
constexpr double kReleaseOvershoot = 0.01;
constexpr std::int32_t kUnity = 1 << 30;

}  // namespace

int PeakLimiter::LookAheadFrames(int rate) {
    return std::max(1, static_cast<int>(std::lround(kLookAheadSeconds * rate)));
}

PeakLimiter::PeakLimiter(int rate) {
    if (rate <= 0) throw std::invalid_argument("peak limiter: rate must be above 0 Hz");
    lookAhead_ = LookAheadFrames(rate);
    hold_ = std::max(lookAhead_ + 1, static_cast<int>(std::lround(kHoldSeconds * rate)));
    releaseStep_ = 1 - std::exp(-1 / (kReleaseSeconds * rate));
    delay_.assign(2 * static_cast<std::size_t>(lookAhead_), 0.0f);
    scratch_.assign(delay_.size(), 0.0f);
    needs_.resize(static_cast<std::size_t>(hold_));
    averaged_.assign(static_cast<std::size_t>(lookAhead_), kUnity);
    averagedSum_ = std::int64_t{kUnity} * lookAhead_;
}

bool PeakLimiter::Idle() const {
    return needsCount_ == 0 && released_ == 1 && averagedSum_ == std::int64_t{kUnity} * lookAhead_;
}

// The gain for the frame coming out now, lookAhead_ frames after it went in, given the peak of the
// frame going in.
float PeakLimiter::NextGain(float peak) {
    const float need = peak > kCeiling ? kCeiling / peak : 1.0f;
    // Ring positions without a division: this runs for every frame while limiting.
    const std::size_t slots = needs_.size();
    auto slot = [&](std::size_t i) { return i < slots ? i : i - slots; };
    while (needsCount_ > 0 && needs_[needsFirst_].frame <= frame_ - hold_) {
        needsFirst_ = slot(needsFirst_ + 1);
        --needsCount_;
    }
    if (need < 1) {
        while (needsCount_ > 0 && needs_[slot(needsFirst_ + needsCount_ - 1)].gain >= need) --needsCount_;
        needs_[slot(needsFirst_ + needsCount_)] = {frame_, need};
        ++needsCount_;
    }
    ++frame_;

    // Down at once, up by the release, never above what is held: the average over the look-ahead then
    // reaches a peak's need by the time the peak comes out.
    const double held = needsCount_ > 0 ? needs_[needsFirst_].gain : 1.0;
    released_ = held < released_ ? held
                                 : std::min(held, released_ + (held + kReleaseOvershoot - released_) * releaseStep_);
    const auto fixed = static_cast<std::int32_t>(released_ * kUnity);  // truncated: never above the need
    averagedSum_ += fixed - averaged_[averagedAt_];
    averaged_[averagedAt_] = fixed;
    if (++averagedAt_ == averaged_.size()) averagedAt_ = 0;
    return static_cast<float>(static_cast<double>(averagedSum_) / (static_cast<double>(kUnity) * lookAhead_));
}

// Shifts the block lookAhead_ frames later through the delay line.
void PeakLimiter::Delay(std::span<float> stereo) {
    const std::size_t held = delay_.size();
    if (stereo.size() >= held) {
        std::copy(stereo.end() - static_cast<std::ptrdiff_t>(held), stereo.end(), scratch_.begin());
        std::copy_backward(stereo.begin(), stereo.end() - static_cast<std::ptrdiff_t>(held), stereo.end());
        std::copy(delay_.begin(), delay_.end(), stereo.begin());
    } else {
        const auto n = static_cast<std::ptrdiff_t>(stereo.size());
        std::copy(delay_.begin() + n, delay_.end(), scratch_.begin());
        std::copy(stereo.begin(), stereo.end(), scratch_.end() - n);
        std::copy(delay_.begin(), delay_.begin() + n, stereo.begin());
    }
    delay_.swap(scratch_);
}

void PeakLimiter::Process(std::span<float> stereo) {
    const std::size_t frames = stereo.size() / 2;
    if (Idle()) {
        // On the bits, as float comparisons may trap and so keep the compiler from vectorising the
        // scan: for magnitudes the order of the bits is that of the values, and not-a-number and the
        // infinities lie above the ceiling.
        constexpr std::uint32_t kCeilingBits = std::bit_cast<std::uint32_t>(kCeiling);
        std::uint32_t over = 0, set = 0;
        for (float x : stereo) {
            const auto bits = std::bit_cast<std::uint32_t>(x);
            over |= static_cast<std::uint32_t>((bits & 0x7FFFFFFFu) > kCeilingBits);
            set |= bits;
        }
        if (over == 0) {  // the usual case: the gain stays exactly 1, a plain delay
            // Silence into a silent delay line comes out as it goes in.
            const auto sounds = [](float x) { return std::bit_cast<std::uint32_t>(x) != 0; };
            if (set != 0 || std::any_of(delay_.begin(), delay_.end(), sounds)) Delay(stereo);
            frame_ += static_cast<std::int64_t>(frames);
            return;
        }
    }
    if (gains_.size() < frames) gains_.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        // Not finite only from a resampler overflowing on absurd input: silence, not noise.
        if (!std::isfinite(left)) left = 0;
        if (!std::isfinite(right)) right = 0;
        gains_[i] = NextGain(std::max(std::abs(left), std::abs(right)));
    }
    Delay(stereo);
    for (std::size_t i = 0; i < frames; ++i) {
        stereo[2 * i] *= gains_[i];
        stereo[2 * i + 1] *= gains_[i];
    }
}

}  // namespace tuvik
