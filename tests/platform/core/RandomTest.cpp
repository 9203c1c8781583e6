/*
 * Checks the process-wide random generator: repeatable sequences, seeding by an Engine, and the
 * bounds of its integer and float ranges. The generator is shared, so tests that need known
 * numbers seed it first.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Random.h"

namespace tuvik {
namespace {

TEST(Random, ReplaysTheSameSequenceForTheSameSeed) {
    auto draw = [](std::uint32_t seed) {
        Random::Seed(seed);
        std::vector<float> v;
        // Mixes float and integer draws, so both kinds must repeat for a seed.
        for (int i = 0; i < 20; ++i) v.push_back(Random::Range(-5.0f, 5.0f) + Random::Range(0, 1000));
        return v;
    };
    EXPECT_EQ(draw(7), draw(7));
    EXPECT_NE(draw(7), draw(8));
}

TEST(Random, TheEngineSeedsItAndAProcessResetLeavesThatSeed) {
    auto firstDraws = [](bool resetAfterCreating) {
        Engine engine({.seed = 7});
        // Comes after the engine has seeded the generator with 7, so a reset that reseeded it
        // would change the draws.
        if (resetAfterCreating) ProcessState::ResetAll();
        return std::vector<int>{Random::Range(0, 1 << 30), Random::Range(0, 1 << 30)};
    };
    const auto seeded = firstDraws(false);
    EXPECT_EQ(firstDraws(true), seeded);
    Random::Seed(Random::kDefaultSeed);
    EXPECT_NE(Random::Range(0, 1 << 30), seeded[0]);
}

TEST(Random, IntegerRangesExcludeTheUpperEnd) {
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(Random::Range(3, 6));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
    // An empty or reversed range gives the lower end.
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 2), 4);
    // The span of 4,000,000,000 does not fit a 32-bit int.
    EXPECT_GE(Random::Range(-2'000'000'000, 2'000'000'000), -2'000'000'000);
}

TEST(Random, FloatRangesIncludeBothEnds) {
    // Starts crossed over, so the first draw sets both.
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        float v = Random::Value();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

}  // namespace
}  // namespace tuvik
