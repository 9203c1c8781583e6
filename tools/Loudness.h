#pragma once
// How loud a clip sounds, by ITU-R BS.1770 (as EBU R 128 uses it): the samples K-weighted (a high
// shelf of about +4 dB above 1.5 kHz, the head's effect, then the RLB high-pass, the ear's deafness to
// rumble), their mean square over a window, in LUFS = -0.691 + 10 log10(mean square). The tools
// level every clip by it, and the tests check the clips against the same measure, so "as loud as"
// means one thing.
//
// The mixer plays a mono clip on both speakers, each at the clip's level, so it is measured as heard,
// as two channels: a 0 dBFS 1 kHz sine reads -3.01 LUFS on one channel, 0 LUFS on both.
//
// A clip's loudness is that of its loudest window, the window stepping a quarter of its length:
// one-shots (notes, pads, lines, effects) by the momentary 400 ms window, since they are heard as
// one event and their decay or a pause after it must not make them count as quieter; music that
// plays on (the dance loops) by the short-term 3 s window. A clip shorter than the window is
// measured over its whole length: a word said in 150 ms is as loud as its sound, not as 400 ms of
// which most is silence.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/audio/PeakLimiter.h"

namespace tuvik::loudness {

inline constexpr double kMomentarySeconds = 0.4;
inline constexpr double kShortTermSeconds = 3.0;
inline constexpr int kHeardChannels = 2;

// Each class of clip at one loudness, as heard: the instruments' keys and pads alike, so switching
// instrument keeps the volume; his lines over them; the effects under his lines, so a giggle or the
// idle whistle never drowns what he says; the blink, which comes every few seconds, well under the
// effects; the dance music under his lines, which he says as the dances begin.
inline constexpr double kNoteLufs = -16, kVoiceLufs = -14, kEffectLufs = -18, kTickLufs = -28, kMusicLufs = -18;
// No clip peaks over -6 dBFS, so that two or three sounding at once still mostly pass the mixer's
// limiter untouched.
inline constexpr float kPeakCeiling = 0.5f;

// A second-order section, a0 = 1: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2.
struct Biquad {
    std::array<double, 3> b;
    std::array<double, 2> a;
};

// BS.1770's two stages for this sample rate: its coefficients are given at 48 kHz, and these are
// the analogue filters they come from (the shelf's and the high-pass's corner, Q and gain), mapped
// to `rate` by the bilinear transform, which gives back the published ones at 48 kHz.
inline std::array<Biquad, 2> KWeighting(int rate) {
    const double shelfHz = 1681.974450955533, shelfDb = 3.999843853973347, shelfQ = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * shelfHz / rate);
    const double vh = std::pow(10.0, shelfDb / 20), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1 + k / shelfQ + k * k;
    const Biquad shelf{{(vh + vb * k / shelfQ + k * k) / a0, 2 * (k * k - vh) / a0,
                        (vh - vb * k / shelfQ + k * k) / a0},
                       {2 * (k * k - 1) / a0, (1 - k / shelfQ + k * k) / a0}};
    const double passHz = 38.13547087602444, passQ = 0.5003270373238773;
    const double kp = std::tan(std::numbers::pi * passHz / rate);
    const double p0 = 1 + kp / passQ + kp * kp;
    const Biquad highPass{{1, -2, 1}, {2 * (kp * kp - 1) / p0, (1 - kp / passQ + kp * kp) / p0}};
    return {shelf, highPass};
}

// The K-weighted samples, squared.
inline std::vector<double> WeightedSquares(std::span<const float> samples, int rate) {
    std::vector<double> out(samples.size());
    std::array<double, 2> x1{}, x2{}, y1{}, y2{};
    const auto stages = KWeighting(rate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        double v = samples[i];
        for (std::size_t s = 0; s < stages.size(); ++s) {
            const Biquad& f = stages[s];
            const double y = f.b[0] * v + f.b[1] * x1[s] + f.b[2] * x2[s] - f.a[0] * y1[s] - f.a[1] * y2[s];
            x2[s] = x1[s], x1[s] = v, y2[s] = y1[s], y1[s] = y;
            v = y;
        }
        out[i] = v * v;
    }
    return out;
}

inline double Lufs(double meanSquare) {
    return meanSquare > 0 ? -0.691 + 10 * std::log10(meanSquare) : -std::numeric_limits<double>::infinity();
}

// The loudness of the loudest `windowSeconds` of the clip played on `channels` speakers (see above);
// -inf for silence.
inline double Loudest(std::span<const float> samples, int rate, double windowSeconds, int channels = kHeardChannels) {
    const std::vector<double> squares = WeightedSquares(samples, rate);
    const auto window = std::min(squares.size(), static_cast<std::size_t>(std::lround(windowSeconds * rate)));
    const std::size_t hop = std::max<std::size_t>(1, window / 4);
    if (window == 0) return Lufs(0);
    std::vector<double> sums(squares.size() + 1, 0.0);
    for (std::size_t i = 0; i < squares.size(); ++i) sums[i + 1] = sums[i] + squares[i];
    double loudest = 0;
    // The last window ends on the clip's last sample, so every sample is in one.
    for (std::size_t at = 0;; at = std::min(at + hop, squares.size() - window)) {
        loudest = std::max(loudest, (sums[at + window] - sums[at]) / static_cast<double>(window));
        if (at + window == squares.size()) break;
    }
    return Lufs(channels * loudest);
}

inline double Momentary(std::span<const float> samples, int rate) { return Loudest(samples, rate, kMomentarySeconds); }
inline double ShortTerm(std::span<const float> samples, int rate) { return Loudest(samples, rate, kShortTermSeconds); }

// Peaks over `ceiling` turned down by the mixer's own limiter, whose ceiling is full scale, so the
// clip is scaled up to it and back. A loop is limited as it plays, coming round from its own end,
// so the gain at its seam is continuous.
inline void Limit(std::vector<float>& samples, int rate, float ceiling, bool loops) {
    PeakLimiter limiter(rate);
    const float up = PeakLimiter::kCeiling / ceiling;
    const auto delay = static_cast<std::size_t>(limiter.lookAheadFrames());
    std::vector<float> stereo;
    if (loops) stereo.reserve(4 * samples.size() + 2 * delay);
    const auto feed = [&](std::span<const float> mono) {
        for (float s : mono) stereo.insert(stereo.end(), 2, s * up);
    };
    if (loops) feed(samples);
    feed(samples);
    feed(std::vector<float>(delay, 0.0f));
    limiter.Process(stereo);
    const std::size_t from = (loops ? samples.size() : 0) + delay;
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = stereo[2 * (from + i)] / up;
}

// The clip at `target` LUFS by its loudest `windowSeconds`, its peaks held under kPeakCeiling.
// Limiting takes a little loudness off, so the gain is found again until it settles.
inline void Level(std::vector<float>& samples, int rate, double target, double windowSeconds, bool loops = false) {
    for (int pass = 0; pass < 40; ++pass) {
        const double measured = Loudest(samples, rate, windowSeconds);
        if (!std::isfinite(measured)) throw std::runtime_error("it came out silent");
        if (pass > 0 && std::abs(measured - target) < 0.05) break;
        const auto gain = static_cast<float>(std::pow(10.0, (target - measured) / 20));
        for (float& s : samples) s *= gain;
        if (std::ranges::any_of(samples, [](float s) { return std::abs(s) > kPeakCeiling; }))
            Limit(samples, rate, kPeakCeiling, loops);
    }
}

}  // namespace tuvik::loudness
