// A skinned mesh follows its bones and its blend-shape weights, and a lost bone never breaks it.
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "support/EngineFixture.h"
#include "support/GlmExpect.h"

namespace tuvik {
namespace {
using test::ExpectNear;

class SkinnedMeshTest : public test::EngineTest {
protected:
    // Two vertices at (0,1,0) and (0,2,0): the first all on the root bone, the second half on each;
    // the upper bone sits at y = 1. One blend shape moves both by +1 in x at full weight.
    void SetUp() override {
        test::EngineTest::SetUp();
        auto m = std::make_shared<Mesh>();
        m->positions = {{0, 1, 0}, {0, 2, 0}};
        m->normals = {{1, 0, 0}, {1, 0, 0}};
        m->joints = {{0, 0, 0, 0}, {0, 1, 0, 0}};
        m->weights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}};
        m->indices = {0, 1, 0};
        m->blendShapes.push_back({"wide", {{1, 0, 0}, {1, 0, 0}}, {}});
        mesh = m;
        upper.SetParent(&root);
        upper.transform().localPosition = {0, 1, 0};
        skin.mesh = mesh;
        skin.bones = {Ref<GameObject>(&root), Ref<GameObject>(&upper)};
        skin.bindposes = {glm::mat4(1.0f), glm::inverse(upper.transform().localToWorld())};
    }

    std::shared_ptr<const Mesh> mesh;
    GameObject& body = scene.CreateObject("body");
    GameObject& root = scene.CreateObject("root");
    GameObject& upper = scene.CreateObject("upper");
    SkinnedMeshRenderer& skin = body.AddComponent<SkinnedMeshRenderer>();
    std::vector<glm::vec3> positions, normals;
};

TEST_F(SkinnedMeshTest, VerticesFollowTheirBonesByWeight) {
    skin.Deform(positions, normals);
    ExpectNear(positions[1], {0, 2, 0});  // at rest, the bind pose

    // A quarter turn of the upper bone about z takes its +y to -x: the shared vertex goes halfway.
    upper.transform().localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    skin.Deform(positions, normals);
    ExpectNear(positions[0], {0, 1, 0});
    ExpectNear(positions[1], {-0.5f, 1.5f, 0});
    EXPECT_NEAR(glm::length(normals[1]), 1.0f, 1e-5f);

    // The renderer's own place is taken out: the mesh is drawn at its object, so the result is in
    // the object's space.
    body.transform().localPosition = {5, 0, 0};
    skin.Deform(positions, normals);
    ExpectNear(positions[0], {-5, 1, 0});
}

TEST_F(SkinnedMeshTest, BlendShapesApplyAtTheirWeightUnclampedAndBadIndicesAreIgnored) {
    struct Case {
        float weight;
        float x;
    } cases[] = {{0, 0}, {50, 0.5f}, {100, 1}, {150, 1.5f}, {-100, -1}};
    for (const auto& c : cases) {
        skin.SetBlendShapeWeight(0, c.weight);
        EXPECT_EQ(skin.GetBlendShapeWeight(0), c.weight);
        skin.Deform(positions, normals);
        ExpectNear(positions[0], {c.x, 1, 0});
    }
    skin.SetBlendShapeWeight(1, 30);
    skin.SetBlendShapeWeight(-1, 30);
    EXPECT_EQ(skin.GetBlendShapeWeight(1), 0.0f);
    EXPECT_EQ(skin.blendShapeCount(), 1);
}

TEST_F(SkinnedMeshTest, ABoneThatIsGoneHoldsItsVerticesAtRest) {
    upper.transform().localRotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
    engine.Destroy(upper);
    engine.Step();
    skin.Deform(positions, normals);
    ExpectNear(positions[1], {0, 2, 0});
}

}  // namespace
}  // namespace tuvik
