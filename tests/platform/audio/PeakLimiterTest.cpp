/*
 * Feeds interleaved stereo through a PeakLimiter and compares the output with the input shifted by
 * the look-ahead. Audio within the ceiling must come out bit for bit, while overs must be turned
 * down by one gain shared by both channels, reached and left gradually. Limited runs a signal
 * through in blocks and DelayedCopy does the exact comparison. A limiter keeps state between
 * Process calls, so a test that compares runs gives each its own limiter.
 */
#include "platform/audio/PeakLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"

namespace tuvik {
namespace {

constexpr int kRate = 44100;
constexpr int kFrame = 1764;  // one engine frame of audio at 25 fps

// Processes interleaved stereo in blocks of the given sizes, in turn, as many as it takes.
std::vector<float> Limited(PeakLimiter& limiter, std::vector<float> stereo, std::vector<int> blocks = {kFrame}) {
    // Counts floats, not stereo frames. The sizes in blocks must be positive, or the loop would
    // never advance.
    std::size_t at = 0;
    for (std::size_t b = 0; at < stereo.size(); ++b) {
        const auto frames = static_cast<std::size_t>(blocks[b % blocks.size()]);
        // The last block is cut to what is left of the signal.
        const std::size_t count = std::min(2 * frames, stereo.size() - at);
        // Process overwrites its input. The signal was taken by value, so the caller still has the
        // original to compare with.
        limiter.Process(std::span(stereo).subspan(at, count));
        at += count;
    }
    return stereo;
}

// Whether out is `in` a look-ahead late, bit for bit, from output frame `from` on.
::testing::AssertionResult DelayedCopy(const std::vector<float>& in, const std::vector<float>& out, int lookAhead,
                                       std::size_t from) {
    const auto delay = 2 * static_cast<std::size_t>(lookAhead);
    // Starting no earlier than delay keeps i - delay from wrapping below zero. Bits are compared
    // instead of values so that 0 and -0 count as different.
    for (std::size_t i = std::max(2 * from, delay); i < out.size(); ++i)
        if (std::bit_cast<std::uint32_t>(out[i]) != std::bit_cast<std::uint32_t>(in[i - delay]))
            return ::testing::AssertionFailure() << "sample " << i << ": " << out[i] << " for " << in[i - delay];
    return ::testing::AssertionSuccess();
}

TEST(PeakLimiterTest, LooksAheadAtMost1_5Ms) {
    EXPECT_EQ(PeakLimiter::LookAheadFrames(kRate), 64);
    for (int rate : {8000, 11025, 22050, 44100, 48000, 96000}) {
        EXPECT_EQ(PeakLimiter(rate).lookAheadFrames(), PeakLimiter::LookAheadFrames(rate));
        // At 44100 Hz the limit is 66.15 frames, which the 64 expected above respects.
        EXPECT_LE(PeakLimiter::LookAheadFrames(rate), 0.0015 * rate) << rate << " Hz";
    }
    EXPECT_THROW(PeakLimiter(0), std::invalid_argument);
}

// Random content within full scale, its edges included, and stretches of silence (a -0 in one), in
// blocks of every size: out comes exactly what went in, a look-ahead late, led by silence.
TEST(PeakLimiterTest, MixWithinFullScalePassesBitExact) {
    // A fixed seed keeps the content the same from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> level(-PeakLimiter::kCeiling, PeakLimiter::kCeiling);
    std::vector<float> in(2 * 8 * kFrame);
    for (float& x : in) x = level(random);
    std::fill(in.begin() + 1000, in.begin() + 3000, 0.99f);
    in[3001] = PeakLimiter::kCeiling;
    in[3002] = -PeakLimiter::kCeiling;
    in[3003] = -0.0f;
    // The silence ends 7 floats into a block, between the left and right samples of one stereo
    // frame, so the channels come back at different frames.
    std::fill(in.begin() + 2 * 2 * kFrame, in.begin() + 2 * 5 * kFrame + 7, 0.0f);
    in[2 * 4 * kFrame + 11] = -0.0f;
    // 63, 64 and 65 lie just below, at and just above the look-ahead of 64 frames at this rate.
    for (const std::vector<int>& blocks : {std::vector<int>{kFrame}, {1, 63, 64, 65, 1000, 3000}}) {
        PeakLimiter limiter(kRate);
        const std::vector<float> out = Limited(limiter, in, blocks);
        const auto lead = static_cast<std::ptrdiff_t>(2 * limiter.lookAheadFrames());
        EXPECT_TRUE(std::all_of(out.begin(), out.begin() + lead, [](float x) { return x == 0; }));
        EXPECT_TRUE(DelayedCopy(in, out, limiter.lookAheadFrames(), 0)) << blocks.size() << " block sizes";
    }
}

// Overs, on the right channel over a 0.5 tone that goes on after them. The left channel holds 0.5
// throughout, so that out/in there is the gain, the same for both channels.
struct Over {
    const char* name;
    double seconds;             // how long the over lasts
    // The frame is counted from the start of the over, not of the signal.
    float (*right)(int frame);  // during the over
};

float Tone(int frame, double hz, double amplitude) {
    return static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * frame / kRate));
}

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter by name
// instead of as raw bytes.
void PrintTo(const Over& over, std::ostream* os) { *os << over.name; }

class PeakLimiterOverTest : public ::testing::TestWithParam<Over> {};

TEST_P(PeakLimiterOverTest, TurnsTheGainDownInTimeAndBackUpSmoothly) {
    const Over& over = GetParam();
    const int start = kRate / 10;
    const int end = start + static_cast<int>(over.seconds * kRate);
    // Half a second of plain tone follows the over, leaving room for the recovery checks up to 100
    // ms after it.
    std::vector<float> in(2 * static_cast<std::size_t>(end + kRate / 2));
    for (int i = 0; i < static_cast<int>(in.size() / 2); ++i) {
        in[2 * static_cast<std::size_t>(i)] = 0.5f;
        in[2 * static_cast<std::size_t>(i) + 1] = i >= start && i < end ? over.right(i - start) : Tone(i, 440, 0.5);
    }
    PeakLimiter limiter(kRate);
    const int lookAhead = limiter.lookAheadFrames();
    const std::vector<float> out = Limited(limiter, in);

    // Past the silence that leads the output.
    std::vector<float> gain(out.size() / 2, 1.0f);
    float loudest = 0, largestStep = 0;
    for (auto i = static_cast<std::size_t>(lookAhead); i < gain.size(); ++i) {
        // Dividing by 0.5 is exact in binary floating point, so this is the very gain applied, and
        // the right channel can be checked below with strict equality.
        gain[i] = out[2 * i] / 0.5f;
        loudest = std::max({loudest, std::abs(out[2 * i]), std::abs(out[2 * i + 1])});
        largestStep = std::max(largestStep, std::abs(gain[i] - gain[i - 1]));
        // Output frame i carries input frame i - lookAhead.
        const float right = in[2 * (i - static_cast<std::size_t>(lookAhead)) + 1];
        ASSERT_EQ(out[2 * i + 1], gain[i] * right) << "frame " << i << ": one gain for both channels";
    }
    EXPECT_LE(loudest, PeakLimiter::kCeiling) << "no sample over full scale";
    EXPECT_GE(loudest, 0.999f * PeakLimiter::kCeiling) << "turned down no further than needed";
    float peak = 0;
    // Odd indices are the right channel, the one with the overs. A peak of 3.0 calls for a lowest
    // gain of kCeiling / 3.
    for (std::size_t i = 1; i < in.size(); i += 2) peak = std::max(peak, std::abs(in[i]));
    EXPECT_NEAR(*std::min_element(gain.begin(), gain.end()), PeakLimiter::kCeiling / peak, 1e-5) << "exactly as needed";
    // The gain stays above 0, so a drop from 1 spread evenly over the look-ahead moves by less
    // than 1/64 a frame; the 1e-6 allows for rounding.
    EXPECT_LE(largestStep, 1.0f / static_cast<float>(lookAhead) + 1e-6f) << "glides, never steps";

    // Back to exactly 1 (the input bit for bit) within 100 ms of the last over heard, not before 50 ms.
    const auto heardEnd = static_cast<std::size_t>(end + lookAhead);
    // kRate / 20 is 2205 frames, or 50 ms; kRate / 10 below is 100 ms.
    EXPECT_LT(gain[heardEnd + kRate / 20], 1.0f);
    EXPECT_TRUE(DelayedCopy(in, out, lookAhead, heardEnd + kRate / 10));
}

// The three cases are a steady over, one whose peaks vary as the tones drift in and out of step,
// and a very short one. Their names become part of the test names, where GoogleTest accepts just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Overs, PeakLimiterOverTest,
    ::testing::Values(Over{"ToneAt1_5", 0.3, [](int i) { return Tone(i, 1000, 1.5); }},
                      Over{"SumOfTonesOver", 0.3,
                           [](int i) { return Tone(i, 440, 0.6) + Tone(i, 660, 0.6) + Tone(i, 1100, 0.5); }},
                      Over{"SingleSampleSpike", 1.0 / kRate, [](int) { return 3.0f; }}),
    [](const ::testing::TestParamInfo<Over>& info) { return std::string(info.param.name); });

// The state carries over from block to block: any split gives the same bits as one block.
TEST(PeakLimiterTest, BlocksOfAnySizeGiveTheSameBits) {
    std::vector<float> in(2 * 10 * kFrame);
    // Left gets 97 Hz and right 397 Hz, so the two channels go over the ceiling at different
    // moments.
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = Tone(static_cast<int>(i / 2), 97 + 300 * (i % 2), 1.7);
    PeakLimiter whole(kRate), framed(kRate), ragged(kRate);
    const std::vector<float> one = Limited(whole, in, {10 * kFrame});
    EXPECT_EQ(Limited(framed, in), one);
    // The seven sizes add up to 3896 frames and are gone through more than four times over the
    // 17640, so the block edges fall at many points of the waves.
    EXPECT_EQ(Limited(ragged, in, {1, 2, 63, 64, 65, 700, 3001}), one);
}

TEST(PeakLimiterTest, ASampleJustOverTheCeilingIsTurnedDown) {
    std::vector<float> in(2 * kFrame);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = Tone(static_cast<int>(i / 2), 440, 0.5);
    // The smallest float above the ceiling, on the right channel of frame 500.
    in[1001] = std::nextafter(PeakLimiter::kCeiling, 1.0f);
    PeakLimiter limiter(kRate);
    // Silence as long as the look-ahead pushes the end of the signal out of the limiter.
    in.resize(in.size() + 2 * static_cast<std::size_t>(limiter.lookAheadFrames()), 0.0f);
    const std::vector<float> out = Limited(limiter, in);
    const std::size_t over = 1001 + 2 * static_cast<std::size_t>(limiter.lookAheadFrames());
    EXPECT_LE(out[over], PeakLimiter::kCeiling) << "no plain delay";
}

TEST(PeakLimiterTest, NonFiniteSamplesComeOutAsSilence) {
    std::vector<float> in(2 * kFrame);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = Tone(static_cast<int>(i / 2), 440, 0.5);
    // Copied before the bad samples go in, so the neighbours are expected unchanged: an infinity
    // must not turn the gain down around it.
    std::vector<float> expected = in;
    in[100] = std::numeric_limits<float>::quiet_NaN();
    in[201] = std::numeric_limits<float>::infinity();
    in[302] = -std::numeric_limits<float>::infinity();
    for (std::size_t i : {100u, 201u, 302u}) expected[i] = 0;
    PeakLimiter limiter(kRate);
    // The padding makes the output longer than expected by just the delay, which keeps DelayedCopy
    // within expected.
    in.resize(in.size() + 2 * static_cast<std::size_t>(limiter.lookAheadFrames()), 0.0f);
    EXPECT_TRUE(DelayedCopy(expected, Limited(limiter, in), limiter.lookAheadFrames(), 0));
}

TEST(PeakLimiterTest, LimitingAllocatesNothingOnceItHasSeenItsBlockSize) {
    std::vector<float> loud(2 * kFrame);
    for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = Tone(static_cast<int>(i / 2), 300, 2.0);
    PeakLimiter limiter(kRate);
    // The first block of this size may allocate, so it is processed before counting begins.
    limiter.Process(loud);
    test::AllocationCounter counter;
    // Process works in place, so each pass takes in what the one before put out.
    for (int frame = 0; frame < 20; ++frame) limiter.Process(loud);
    EXPECT_EQ(counter.count(), 0u);
    EXPECT_LE(*std::max_element(loud.begin(), loud.end()), PeakLimiter::kCeiling);
}

}  // namespace
}  // namespace tuvik
