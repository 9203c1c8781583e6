#include "platform/core/Random.h"

#include <random>


namespace tuvik::Random {
namespace {
// mt19937's sequence is fixed by the standard; the distributions are not, so the mapping from raw
// numbers to ranges is written out here to keep runs identical across standard libraries.
std::mt19937& Generator() {
    static std::mt19937 generator(kDefaultSeed);
    return generator;
}
}  // namespace

void Seed(std::uint32_t seed) { Generator().seed(seed); }

float Value() {
    constexpr std::uint32_t kSteps = (1u << 24) - 1;  // 24 bits: every step is exact in a float
    return static_cast<float>(Generator()() >> 8) / static_cast<float>(kSteps);
}

float Range(float min, float max) { return min + (max - min) * Value(); }

int Range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t r;
    do {
        r = Generator()();
    } while (r >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(r % span));
}

}  // namespace tuvik::Random
