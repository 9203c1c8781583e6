// The loudness measure the tools level the clips by (tools/Loudness.h), against BS.1770's own figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "Loudness.h"

namespace tuvik::loudness {
namespace {

std::vector<float> Sine(double hz, double peak, double seconds, int rate) {
    std::vector<float> out(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(peak * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST(LoudnessTest, TheFiltersAreTheRecommendationsAt48kHz) {
    const auto stages = KWeighting(48000);
    const Biquad expected[] = {
        {{1.53512485958697, -2.69169618940638, 1.19839281085285}, {-1.69065929318241, 0.73248077421585}},
        {{1.0, -2.0, 1.0}, {-1.99004745483398, 0.99007225036621}}};
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(stages[s].b[i], expected[s].b[i], 1e-8) << s << " b" << i;
        for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(stages[s].a[i], expected[s].a[i], 1e-8) << s << " a" << i + 1;
    }
}

TEST(LoudnessTest, AFullScaleSineReadsAsTheRecommendationSaysAtEveryClipRate) {
    // 0 dBFS at 997 Hz on one channel is -3.01 LKFS; on both, as the mixer plays a mono clip, 0.
    for (int rate : {48000, 44100, 22050}) {
        const auto sine = Sine(997, 1.0, 2.0, rate);
        EXPECT_NEAR(Loudest(sine, rate, kMomentarySeconds, 1), -3.01, 0.05) << rate;
        EXPECT_NEAR(Momentary(sine, rate), 0.0, 0.05) << rate;
        EXPECT_NEAR(Momentary(Sine(997, 0.1, 2.0, rate), rate), -20.0, 0.05) << rate << " at -20 dBFS";
    }
    // The shelf lifts the treble by about 4 dB, the high-pass takes the rumble away.
    EXPECT_NEAR(Momentary(Sine(8000, 1.0, 2.0, 48000), 48000), 3.3, 0.4);
    EXPECT_LT(Momentary(Sine(20, 1.0, 2.0, 48000), 48000), -10);
    EXPECT_EQ(Momentary(std::vector<float>(4800, 0.0f), 48000), -std::numeric_limits<double>::infinity());
}

TEST(LoudnessTest, AClipReadsAsItsLoudestWindowAndAShortOneAsItsWholeLength) {
    const int rate = 22050;
    std::vector<float> toneThenSilence = Sine(997, 0.1, 1.0, rate);
    toneThenSilence.resize(static_cast<std::size_t>(4 * rate), 0.0f);
    EXPECT_NEAR(Momentary(toneThenSilence, rate), -20.0, 0.05) << "the silence after it does not count";
    EXPECT_NEAR(ShortTerm(toneThenSilence, rate), -20.0 + 10 * std::log10(1.0 / 3), 0.05) << "a third of 3 s";
    // Louder in its last 100 ms, which the stepping windows must reach.
    std::vector<float> swell = Sine(997, 0.1, 1.0, rate);
    for (std::size_t i = swell.size() - rate / 10; i < swell.size(); ++i) swell[i] *= 10;
    EXPECT_NEAR(Momentary(swell, rate), 10 * std::log10((0.3 + 0.1 * 100) / 0.4) - 20, 0.1);
    EXPECT_NEAR(Momentary(Sine(997, 0.1, 0.15, rate), rate), -20.0, 0.1) << "150 ms read over themselves";
}

TEST(LoudnessTest, LevellingReachesTheTargetWithItsPeaksUnderTheCeiling) {
    const int rate = 22050;
    struct Case {
        const char* what;
        std::vector<float> samples;
    };
    std::vector<float> spiky = Sine(440, 0.05, 1.0, rate);
    for (std::size_t i = 0; i < spiky.size(); i += rate / 20) spiky[i] = 0.9f;  // a click every 50 ms
    std::vector<Case> cases{{"a quiet tone", Sine(440, 0.01, 1.0, rate)}, {"a loud tone", Sine(440, 1.0, 1.0, rate)},
                            {"clicks over a tone", spiky}};
    for (Case& c : cases) {
        Level(c.samples, rate, -14, kMomentarySeconds);
        EXPECT_NEAR(Momentary(c.samples, rate), -14, 0.1) << c.what;
        EXPECT_LE(Peak(c.samples), kPeakCeiling) << c.what;
    }
    std::vector<float> silence(1000, 0.0f);
    EXPECT_THROW(Level(silence, rate, -14, kMomentarySeconds), std::runtime_error);
}

TEST(LoudnessTest, ALimitedLoopComesRoundWithoutAStep) {
    // Whole cycles of a cosine, so the loop meets itself at a crest, with a burst the limiter turns
    // down a few milliseconds before its end: the gain is still held down where the loop comes
    // round, and must be so at its start too, or the crest steps.
    const int rate = 22050;
    std::vector<float> loop(static_cast<std::size_t>(rate));
    for (std::size_t i = 0; i < loop.size(); ++i)
        loop[i] = static_cast<float>(std::cos(2 * std::numbers::pi * 441 * static_cast<double>(i) / rate));
    for (std::size_t i = loop.size() - rate * 6 / 1000; i < loop.size() - rate * 4 / 1000; ++i) loop[i] *= 4;
    Level(loop, rate, -14, kShortTermSeconds, true);
    EXPECT_LE(Peak(loop), kPeakCeiling);
    EXPECT_LT(std::abs(loop.front() - loop.back()), 0.02f * Peak(loop));
}

}  // namespace
}  // namespace tuvik::loudness
