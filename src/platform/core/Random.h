#pragma once
#include <cstdint>

namespace tuvik {

// The one generator of the process, so that a run seeded the same way replays exactly.
namespace Random {
inline constexpr std::uint32_t kDefaultSeed = 5489u;
void Seed(std::uint32_t seed);
float Range(float min, float max);  // both ends included
int Range(int min, int max);        // upper end excluded; min when the range is empty
float Value();                      // [0, 1], both ends included
}  // namespace Random

}  // namespace tuvik
