// World placement from the parent chain: scale, then rotation, then position, parent by parent.
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "support/EngineFixture.h"
#include "support/GlmExpect.h"

namespace tuvik {
namespace {
using test::ExpectNear;
using test::SameRotation;

class TransformTest : public test::EngineTest {};

TEST_F(TransformTest, AChildIsPlacedByEveryAncestorAndFollowsThemAtOnce) {
    GameObject& root = scene.CreateObject("root");
    GameObject& arm = scene.CreateObject("arm");
    GameObject& hand = scene.CreateObject("hand");
    arm.SetParent(&root);
    hand.SetParent(&arm);

    root.transform().localPosition = {10, 0, 0};
    root.transform().localScale = glm::vec3(2.0f);
    // A quarter turn about y takes local +x to world -z.
    arm.transform().localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    arm.transform().localPosition = {0, 1, 0};
    hand.transform().localPosition = {1, 0, 0};

    ExpectNear(arm.transform().position(), {10, 2, 0});
    ExpectNear(hand.transform().position(), {10, 2, -2});
    ExpectNear(hand.transform().TransformPoint({0, 0, 1}), {12, 2, -2});
    ExpectNear(arm.transform().forward(), {1, 0, 0});

    root.transform().localPosition = {0, 0, 0};
    ExpectNear(hand.transform().position(), {0, 2, -2});
    const glm::vec3 back = glm::vec3(hand.transform().worldToLocal() * glm::vec4(0, 2, -2, 1));
    ExpectNear(back, {0, 0, 0});

    hand.SetParent(nullptr);  // the local values now read against the world
    ExpectNear(hand.transform().position(), {1, 0, 0});
}


TEST_F(TransformTest, EulerAnglesReadBackInTheirRangeAsEitherOfTheTwoTriplesOfARotation) {
    const auto about = [](float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); };
    struct Case {
        glm::vec3 written, read;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{30, 45, 60}, {30, 45, 60}},
        {{-10, 0, 370}, {350, 0, 10}},
        {{0, 120, 0}, {180, 60, 180}},  // y past 90 reads back as the other triple
        {{10, -30, -20}, {10, 330, 340}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.written.x << " " << c.written.y << " " << c.written.z);
        const glm::quat q = EulerRotation(c.written);
        // About x first, then y, then z, each about the parent's axes.
        EXPECT_TRUE(SameRotation(q, about(c.written.z, {0, 0, 1}) * about(c.written.y, {0, 1, 0}) *
                                        about(c.written.x, {1, 0, 0})));
        const glm::vec3 read = EulerAngles(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(read[i], 0);
            EXPECT_LT(read[i], 360);
        }
        ExpectNear(read, c.read, 1e-3f);
        const glm::vec3 other = OtherEulerAngles(read);
        EXPECT_TRUE(SameRotation(EulerRotation(other), q));
        ExpectNear(OtherEulerAngles(other), read, 1e-3f);
    }
}

}  // namespace
}  // namespace tuvik
