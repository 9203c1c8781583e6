// World placement from the parent chain: scale, then rotation, then position, parent by parent.
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "support/EngineFixture.h"
#include "support/GlmExpect.h"

namespace tuvik {
namespace {
using test::ExpectNear;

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

}  // namespace
}  // namespace tuvik
