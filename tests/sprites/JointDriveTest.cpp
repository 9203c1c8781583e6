/*
 * Drives a model from the localScale of another object, the joint, and checks what reaches the
 * model's renderer: the texture a material shows or the weight a blend shape has. A test adds a
 * renderer and a drive to the model, writes a scale, steps the engine and reads the renderer back.
 * An unusable scale leaves the last good result standing, so many expectations depend on the steps
 * before them. The last test covers drives whose setup fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture.h"
#include "sprites/AnimatedBlendShape.h"
#include "sprites/AnimatedTexture.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

std::shared_ptr<const Texture> Named(const std::string& name) {
    auto texture = std::make_shared<Texture>();
    texture->name = name;
    return texture;
}
// A null pointer reads as "none", which tells a material that was never given a texture from one
// that shows a named picture.
std::string NameOf(const std::shared_ptr<const Texture>& texture) { return texture ? texture->name : "none"; }

class JointDriveTest : public test::EngineTest {
protected:
    GameObject& joint = scene.CreateObject("Joint");
    GameObject& model = scene.CreateObject("Model");
};

TEST_F(JointDriveTest, ATextureIsPickedByTheTruncatedScaleWhenItChangesAndIsInTheList) {
    auto& renderer = model.AddComponent<MeshRenderer>();
    for (const char* name : {"Body", "Eyes (Instance)", "Eyes"}) {
        renderer.materials.push_back(std::make_shared<Material>());
        renderer.materials.back()->name = name;
    }
    model.AddComponent<AnimatedTexture>({.settings = [&](AnimatedTexture& t) {
        t.frameRate = 0;  // every frame
        t.jointGameObj = Ref<GameObject>(joint);
        t.UseYComponent = true;
        t.xMaterialName = "Eyes";
        t.yMaterialName = "Mouth";  // none: the first material
        t.xTextures = {Named("open"), Named("half"), Named("shut")};
        t.yTextures = {Named("m0"), Named("m1")};
    }});
    // Index 2 is the last material that answers to "Eyes". Index 1 is checked after the loop to
    // have stayed without a texture.
    const auto eyes = [&] { return NameOf(renderer.materials[2]->GetTexture("_BaseMap")); };
    const auto body = [&] { return NameOf(renderer.materials[0]->GetTexture("_BaseMap")); };
    struct Case {
        float x, y;
        const char* eyes;
        const char* body;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order on the same materials, so an ignored scale shows the picture of the
    // row before. For x, 2.9 truncates to 2, "shut"; 3.0 gives 3, outside the list of three, so
    // "shut" stays; -0.5 truncates to 0, "open". Y follows the same rule on its own list of two.
    for (const Case& c : {Case{0.5f, 0, "none", "none"},   // 0: the index it starts at, not applied
                          Case{2.9f, 1.2f, "shut", "m1"},  // truncated
                          Case{3.0f, 1, "shut", "m1"},     // past the list: ignored
                          Case{-0.5f, 0, "open", "m0"},    // towards zero
                          Case{nan, 1e20f, "open", "m0"},  // no index at all
                          Case{-1.5f, -3, "open", "m0"},   // below the list
                          Case{1, 1, "half", "m1"}}) {
        joint.transform().localScale = {c.x, c.y, 1};
        engine.Step();
        EXPECT_EQ(eyes(), c.eyes) << c.x;
        EXPECT_EQ(body(), c.body) << c.y << ": a material name matching none is the first";
    }
    EXPECT_EQ(NameOf(renderer.materials[1]->GetTexture("_BaseMap")), "none") << "the last material of the name wins";
}

TEST_F(JointDriveTest, BlendShapesTakeTheScaleTimesAHundredAtTheSampleRate) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions.assign(3, glm::vec3(0));
    // Two shapes make index 1 valid and index 7 out of range, and leave shape 0 to show that the
    // unused X axis writes nothing.
    mesh->blendShapes.resize(2);
    auto& renderer = model.AddComponent<SkinnedMeshRenderer>();
    renderer.mesh = mesh;
    model.AddComponent<AnimatedBlendShape>({.settings = [&](AnimatedBlendShape& b) {
        b.frameRate = 10;  // at 25 frames a second: the timer runs 0.1, 0.06, 0.02, -0.02
        b.jointGameObj = Ref<GameObject>(joint);
        b.UseXComponent = false;
        b.UseYComponent = true;
        b.yBlendShapeIndex = 1;
        b.UseZComponent = true;
        b.zBlendShapeIndex = 7;  // the mesh has no such shape: ignored
    }});
    std::vector<int> sampled;
    for (int frame = 1; frame <= 13; ++frame) {
        joint.transform().localScale = {9, 0.01f * static_cast<float>(frame), 1};
        engine.Step();
        // The scale is a hundredth of the frame number, so the weight equals the frame number only
        // when it was sampled in this very frame. Frame 5 gives 0.05 and weight 5; in frames 6 to
        // 8 the weight is still 5 and nothing is recorded.
        if (std::lround(renderer.GetBlendShapeWeight(1)) == frame) sampled.push_back(frame);
    }
    EXPECT_THAT(sampled, ElementsAre(1, 5, 9, 13));
    EXPECT_EQ(renderer.GetBlendShapeWeight(0), 0) << "X is not in use";
    joint.transform().localScale = {0, 0.35f, 0};
    // Samples come four frames apart, so four frames are sure to contain one whatever the timer's
    // phase.
    engine.RunFrames(4);
    EXPECT_FLOAT_EQ(renderer.GetBlendShapeWeight(1), 35);
    joint.transform().localScale = {0, std::numeric_limits<float>::quiet_NaN(), 0};
    engine.RunFrames(4);
    EXPECT_FLOAT_EQ(renderer.GetBlendShapeWeight(1), 35) << "not a number: no weight";
    engine.Destroy(joint);
    engine.RunFrames(8);  // a joint gone takes no sample
    EXPECT_FLOAT_EQ(renderer.GetBlendShapeWeight(1), 35);
}

TEST_F(JointDriveTest, AFailedSetupIsItsErrorLineAndLeavesItDisabled) {
    // The capture opens before the first drive is added, so a line written while a component is
    // being added is caught as well.
    Log::Capture log;
    auto& noRenderer = scene.CreateObject("a").AddComponent<AnimatedTexture>(
        {.settings = [&](AnimatedTexture& t) { t.jointGameObj = Ref<GameObject>(joint); }});
    auto& noJoint = model.AddComponent<AnimatedTexture>();
    model.AddComponent<SkinnedMeshRenderer>();
    auto& shapesNoJoint = model.AddComponent<AnimatedBlendShape>();
    auto& shapesNoRenderer = scene.CreateObject("b").AddComponent<AnimatedBlendShape>(
        {.settings = [&](AnimatedBlendShape& b) { b.jointGameObj = Ref<GameObject>(joint); }});
    engine.Step();
    // Four drives fail but three lines are expected, in the order the drives were added. The list
    // is compared whole, so a line from noJoint would break it.
    const Component* drives[] = {&noRenderer, &noJoint, &shapesNoJoint, &shapesNoRenderer};
    for (const Component* c : drives) EXPECT_FALSE(c->isActiveAndEnabled());
    EXPECT_THAT(log.texts(),
                ElementsAre("Error in AnimatedTextureOffset: Could not find a renderer on this object.",
                            "Error in AnimatedBlendShape: Missing Joint ",
                            "Error in AnimatedBlendShape: Could not find a SkinnedMeshRenderer on this object."))
        << "a texture drive without a joint fails silently";
}

}  // namespace
}  // namespace tuvik
