// Clips are sampled between their keys, and an animator poses its model from its states' clips:
// mid-way through a clip, across a crossfade, with a later layer over an earlier one.
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "platform/anim/AnimatorTesting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Model.h"
#include "support/EngineFixture.h"
#include "support/Figure.h"
#include "support/GlmExpect.h"

namespace tuvik {
namespace {

void ExpectNear(glm::vec3 a, glm::vec3 b) { test::ExpectNear(a, b, 1e-4f); }

void ExpectNear(glm::quat a, glm::quat b) {
    EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << "rotations differ";
}
glm::quat Turn(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }
const glm::vec3 X{1, 0, 0}, Z{0, 0, 1};

TEST(AnimationClipTest, ChannelsInterpolateBetweenKeysAndHoldPastTheEnds) {
    AnimationChannel move{"Hips", AnimationPath::Translation, AnimationInterpolation::Linear, 3, {1, 3}, {0, 0, 0, 4, 2, 0}};
    float v[4];
    move.Sample(2, v);
    ExpectNear({v[0], v[1], v[2]}, {2, 1, 0});
    move.Sample(0, v);
    ExpectNear({v[0], v[1], v[2]}, {0, 0, 0});
    move.Sample(9, v);
    ExpectNear({v[0], v[1], v[2]}, {4, 2, 0});
    move.interpolation = AnimationInterpolation::Step;
    move.Sample(2.9, v);
    ExpectNear({v[0], v[1], v[2]}, {0, 0, 0});
    move.Sample(3, v);
    ExpectNear({v[0], v[1], v[2]}, {4, 2, 0});

    const float s = std::sqrt(0.5f);
    AnimationChannel turn{"Head", AnimationPath::Rotation, AnimationInterpolation::Linear, 4, {0, 1}, {0, 0, 0, 1, 0, 0, s, s}};
    turn.Sample(0.5, v);
    ExpectNear(glm::quat(v[3], v[0], v[1], v[2]), Turn(45, Z));

    const AnimationClip clip{"wave", {move, turn}, {}};
    EXPECT_FLOAT_EQ(clip.length(), 3);
    EXPECT_DOUBLE_EQ(clip.ClipTime(7.5, true), 1.5);
    EXPECT_DOUBLE_EQ(clip.ClipTime(7.5, false), 3);
    EXPECT_DOUBLE_EQ(clip.ClipTime(-1, false), 0);
    EXPECT_DOUBLE_EQ(clip.ClipTime(NAN, true), 0);
}

// The figure under an animator: "Wave" (clip "wave", looping) goes to "Nod" on the trigger with a
// half-second crossfade; the "Eyes" layer's "Shut" plays "blink" (the Head's scale only), and its
// "Open" names a clip the figure lacks.
class AnimatorPoseTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        animator.SetController(test::LoadController(R"({
          "parameters": [{"name": "Nod", "type": "trigger"}, {"name": "Blink", "type": "trigger"}],
          "layers": [
            {"name": "Base", "defaultState": "Wave", "states": [
              {"name": "Wave", "clip": "wave", "length": 2, "loop": true,
               "transitions": [{"to": "Nod", "conditions": [{"parameter": "Nod", "mode": "If"}], "duration": 0.5}]},
              {"name": "Nod", "clip": "nod", "length": 1}]},
            {"name": "Eyes", "defaultState": "Open", "states": [
              {"name": "Open", "clip": "none", "length": 1, "loop": true,
               "transitions": [{"to": "Shut", "conditions": [{"parameter": "Blink", "mode": "If"}]}]},
              {"name": "Shut", "clip": "blink", "length": 1}]}]})"));
        animator.SetClips(model.clips());
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Step();
    }
    float Time(int layer) const {
        const auto info = animator.GetCurrentAnimatorStateInfo(layer);
        return info.normalizedTime * info.length;
    }

    Model model = Model::FromGlb(test::Figure().Bytes(), "figure.glb");
    GameObject& tuvik = scene.CreateObject("Tuvik");
    Animator& animator = tuvik.AddComponent<Animator>();
    std::vector<GameObject*> figure = model.Instantiate(scene, &tuvik);
    Transform& head = scene.Find("Head")->transform();
    Transform& hips = scene.Find("Hips")->transform();
    SkinnedMeshRenderer& body = *scene.Find("Body")->GetComponent<SkinnedMeshRenderer>();
};

TEST_F(AnimatorPoseTest, TheCurrentStatesClipPosesTheModelAtItsTime) {
    Steps(1);
    ExpectNear(head.localRotation, Turn(0, Z));
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(0), 0) << "the clip's 0, not the mesh's 25";
    Steps(12);
    const float t = Time(0);
    ASSERT_NEAR(t, 0.48f, 1e-5f);
    ExpectNear(head.localRotation, Turn(45 * t, Z));
    ExpectNear(hips.localPosition, {0, 1, 0});
    EXPECT_NEAR(body.GetBlendShapeWeight(0), 50 * t, 1e-3f) << "weights 0 to 1 become 0 to 100";
    EXPECT_NEAR(body.GetBlendShapeWeight(1), 25 * t, 1e-3f);

    Steps(50);  // two seconds on: a looping state's clip starts again
    ASSERT_NEAR(Time(0), 2.48f, 1e-4f);
    ExpectNear(head.localRotation, Turn(45 * 0.48f, Z));
}

TEST_F(AnimatorPoseTest, ATransitionWithADurationBlendsFromTheStateItLeaves) {
    Steps(11);  // 0.4 s into "Wave"
    animator.SetTrigger("Nod");
    Steps(1);  // the transition: "Wave" at 0.44 s, still all of the pose
    ASSERT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Nod");
    ExpectNear(head.localRotation, Turn(45 * 0.44f, Z));

    Steps(6);
    const float nod = Time(0), wave = 0.44f + nod, w = nod / 0.5f;
    ASSERT_NEAR(w, 0.48f, 1e-4f);
    ExpectNear(head.localRotation, glm::slerp(Turn(45 * wave, Z), Turn(90 * nod, X), w));
    // What only the state being left animates goes back to its value at rest (the mesh's 25 and 0).
    EXPECT_NEAR(body.GetBlendShapeWeight(0), 100 * (wave / 2 + (0.25f - wave / 2) * w), 1e-3f);
    EXPECT_NEAR(body.GetBlendShapeWeight(1), 50 * (wave / 2) * (1 - w), 1e-3f);

    Steps(7);  // the crossfade is over
    ExpectNear(head.localRotation, Turn(90 * Time(0), X));
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(0), 25);
    EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(1), 0);
}

// A step channel keys a choice (which picture his eyes show, say): across a crossfade it switches
// at halfway from the state left to the new one, never through a choice between the two.
TEST_F(AnimatorPoseTest, AStepChannelSwitchesAtHalfwayThroughACrossfade) {
    const auto choice = [](const char* clip, float value) {
        return AnimationClip{clip, {{"Hips", AnimationPath::Scale, AnimationInterpolation::Step, 3, {0}, {value, 1, 1}}}, {}};
    };
    animator.SetClips(std::make_shared<const ClipSet>(ClipSet{{choice("wave", 2), choice("nod", 0)}}));
    Steps(2);
    animator.SetTrigger("Nod");
    Steps(1);
    std::vector<float> seen;
    for (int i = 0; i < 14; ++i) {
        Steps(1);
        seen.push_back(hips.localScale.x);
    }
    // 0.04 s a step over a 0.5 s fade: the first six steps are short of halfway.
    EXPECT_EQ(seen, (std::vector<float>{2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(AnimatorPoseTest, ALaterLayerOverridesOnlyTheChannelsItAnimates) {
    Steps(5);
    animator.SetTrigger("Blink");
    Steps(11);
    ASSERT_EQ(animator.GetCurrentAnimatorStateInfo(1).name, "Shut");
    const float blink = Time(1);
    ASSERT_NEAR(blink, 0.4f, 1e-5f);
    ExpectNear(head.localScale, {1, 1 - blink, 1});
    ExpectNear(head.localRotation, Turn(45 * Time(0), Z));  // the base layer still turns the head
}

TEST_F(AnimatorPoseTest, ChannelsOfMissingObjectsAreSkippedUntilTheHierarchyIsBoundAgain) {
    GameObject& lone = scene.CreateObject("Lone");
    GameObject& loneHead = scene.CreateObject("Head", &lone);
    Animator& other = lone.AddComponent<Animator>();
    other.SetController(animator.controller());
    other.SetClips(model.clips());
    Steps(11);
    EXPECT_NEAR(glm::angle(loneHead.transform().localRotation), glm::radians(45 * 0.4f), 1e-4f);

    GameObject& loneHips = scene.CreateObject("Hips", &lone);
    Steps(15);
    ExpectNear(loneHips.transform().localPosition, {0, 0, 0});  // not bound yet
    other.RebindPose();
    Steps(1);
    ExpectNear(loneHips.transform().localPosition, {0, 1.5f, 0});
    ExpectNear(hips.localPosition, {0, 1.5f, 0});  // each animator poses its own hierarchy
}

}  // namespace
}  // namespace tuvik
