#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace tuvik::test {

// Each coordinate within `tolerance`: world values come out of matrix products.
inline void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

inline void ExpectNear(glm::vec2 a, glm::vec2 b, const std::string& what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

// The same rotation, whatever the sign of the quaternion.
inline bool SameRotation(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 1 - 1e-5f; }

}  // namespace tuvik::test
