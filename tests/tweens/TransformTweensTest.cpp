#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/tween/TweenSystem.h"
#include "support/GlmExpect.h"
#include "tweens/TweenFixture.h"
#include "tweens/UIPositionToTween.h"
#include "tweens/UIPositionTween.h"
#include "tweens/UIRotationTween.h"
#include "tweens/UIScaleTween.h"
#include "tweens/UIShakeTween.h"
#include "tweens/UITransformToObjectTween.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::SameRotation;

using TransformTweens = test::TweenTest;

glm::quat AboutZ(float degrees) { return glm::quat(glm::radians(glm::vec3(0, 0, degrees))); }

TEST_F(TransformTweens, ARotationTurnsTheWorldOrTheLocalRotationUnderARotatedParent) {
    canvas.transform().localRotation = AboutZ(90);
    for (bool local : {false, true}) {
        SCOPED_TRACE(local ? "local" : "world");
        auto& tween = Add<UIRotationTween>([&](UIRotationTween& t) {
            t.UseLocalRotation = local;
            t.To = {0, 0, 45};
        });
        tween.PlayTween(false);
        engine.Step();
        const Transform& t = panel.transform();
        EXPECT_TRUE(SameRotation(local ? t.localRotation : t.rotation(), AboutZ(45)));
        EXPECT_TRUE(SameRotation(t.rotation(), AboutZ(local ? 135 : 45))) << "the parent adds only to a local turn";
        tween.SetTo();
        EXPECT_NEAR(tween.To.z, 45, 1e-3f) << "read back the same way";
        engine.Destroy(tween);
        engine.Step();
    }
}

TEST_F(TransformTweens, ARotationBlendsItsAnglesWithNoShortestWay) {
    auto& tween = Add<UIRotationTween>([](UIRotationTween& t) {
        t.UseLocalRotation = true;
        t.From = {0, 0, 350};
        t.To = {0, 0, 10};
        t.Duration = 0.16f;
    });
    tween.PlayTween(false);
    engine.RunFrames(2);
    EXPECT_TRUE(SameRotation(panel.transform().localRotation, AboutZ(265))) << "a quarter of the way back through 340";
}

TEST_F(TransformTweens, ACardBackTurnsAgainWhenForcedAndAReEnableLeavesItWhereItIs) {
    auto& tween = Add<UIRotationTween>([](UIRotationTween& t) {
        t.UseLocalRotation = true;
        t.From = {0, 0, 10};
        t.To = {0, 0, 90};
        t.Duration = pass;
    });
    heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnStartReverse, &tween.OnCompletedReverse);
    engine.Step();
    EXPECT_TRUE(SameRotation(panel.transform().localRotation, AboutZ(10))) << "its first run";
    tween.PlayTween(true);
    engine.RunFrames(6);
    tween.PlayTween(false);
    engine.Step();
    EXPECT_THAT(heard->events, ElementsAre("2:start", "7:completed")) << "no second pass unforced";
    tween.PlayTween(true);
    engine.Step();
    EXPECT_TRUE(SameRotation(panel.transform().localRotation, AboutZ(10))) << "from From again";
    engine.RunFrames(6);
    tween.ReverseTween();
    engine.RunFrames(6);
    EXPECT_FALSE(tween.Played);
    tween.ReverseTween();
    engine.RunFrames(6);
    EXPECT_THAT(heard->events, ElementsAre("2:start", "7:completed", "9:start", "14:completed", "16:reverse start",
                                           "21:reverse completed"));

    tween.ToggleTween();  // played in again, then disabled: the flags go
    engine.RunFrames(6);
    panel.transform().localRotation = AboutZ(33);
    tween.SetEnabled(false);
    EXPECT_FALSE(tween.Played);
    tween.AutoStart = true;
    tween.SetEnabled(true);
    EXPECT_TRUE(SameRotation(panel.transform().localRotation, AboutZ(33))) << "an enable does not turn it";
    engine.Step();
    EXPECT_TRUE(SameRotation(panel.transform().localRotation, AboutZ(10))) << "the automatic start jumps to From";
}

TEST_F(TransformTweens, AScaleIsPutBackAtFromByEveryEnable) {
    panel.transform().localScale = glm::vec3(3);
    auto& tween = Add<UIScaleTween>([](UIScaleTween& t) {
        t.From = glm::vec3(0.5f);
        t.To = glm::vec3(2);
        t.Duration = pass;
    });
    EXPECT_EQ(panel.transform().localScale, glm::vec3(0.5f)) << "at once";
    tween.PlayTween(false);
    engine.RunFrames(8);
    EXPECT_EQ(panel.transform().localScale, glm::vec3(2));
    tween.SetEnabled(false);
    tween.SetEnabled(true);
    EXPECT_EQ(panel.transform().localScale, glm::vec3(0.5f));
    EXPECT_FALSE(tween.Played);
}

TEST_F(TransformTweens, AScaleKnowsWhetherItIsPlayingThroughStopPauseResumeAndSetAsReversed) {
    auto& tween = Add<UIScaleTween>([](UIScaleTween& t) {
        t.To = glm::vec3(2);
        t.Duration = pass;
    });
    heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnStartReverse, &tween.OnCompletedReverse);
    EXPECT_FALSE(tween.IsPlaying());
    tween.PlayTween(false);
    EXPECT_TRUE(tween.IsPlaying());
    engine.RunFrames(2);
    tween.Stop();
    engine.RunFrames(6);
    EXPECT_TRUE(tween.IsPlaying()) << "a stop leaves it";
    EXPECT_NEAR(panel.transform().localScale.x, 1 + Along(1), 1e-5f);

    tween.PlayTween(true);
    engine.RunFrames(3);  // frames 9 to 11
    tween.Pause();
    EXPECT_FALSE(tween.IsPlaying());
    engine.RunFrames(5);
    EXPECT_NEAR(panel.transform().localScale.x, 1 + Along(2), 1e-5f) << "frozen";
    tween.Resume();
    EXPECT_TRUE(tween.IsPlaying());
    engine.Step();
    EXPECT_NEAR(panel.transform().localScale.x, 1 + Along(3), 1e-5f) << "on from there";
    engine.RunFrames(2);
    EXPECT_FALSE(tween.IsPlaying()) << "completed";

    tween.ResetPositions();
    EXPECT_FALSE(tween.Played);
    EXPECT_EQ(panel.transform().localScale, glm::vec3(1));
    tween.SetAsReversed();
    EXPECT_TRUE(tween.IsPlaying());
    heard->events.clear();
    engine.Step();
    EXPECT_THAT(heard->events, IsEmpty()) << "it starts nothing";
    tween.ToggleTween();
    engine.RunFrames(6);
    EXPECT_THAT(heard->events, ElementsAre("21:reverse start", "26:reverse completed"));
    EXPECT_EQ(panel.transform().localScale, glm::vec3(1));
    EXPECT_FALSE(tween.IsPlaying());
}

TEST_F(TransformTweens, PausingAScaleFreezesEveryOtherTweenOfTheObject) {
    auto& scale = Add<UIScaleTween>({});
    auto& slide = Add<UIPositionTween>([](UIPositionTween& t) {
        t.To = {100, 0};
        t.Duration = 0.4f;
    });
    auto& shake = Add<UIShakeTween>([](UIShakeTween& t) {
        t.position.isActive = true;
        t.position.Ammount = {5, 5, 0};
        t.position.Duration = 0.4f;
    });
    slide.PlayTween(false);
    shake.PlayTween();
    engine.RunFrames(2);
    scale.Pause();
    const glm::vec2 anchored = rect->anchoredPosition;
    const glm::vec3 shaken = panel.transform().localPosition;
    engine.RunFrames(4);
    EXPECT_EQ(rect->anchoredPosition, anchored);
    EXPECT_EQ(panel.transform().localPosition, shaken);
    scale.Resume();
    engine.Step();
    EXPECT_GT(rect->anchoredPosition.x, anchored.x);
    EXPECT_NE(panel.transform().localPosition, shaken);
}

TEST_F(TransformTweens, APositionToStartsFromWhereTheElementIsAndItsFirstRunLeavesItThere) {
    rect->anchoredPosition = {30, 40};
    auto& tween = Add<UIPositionToTween>([](UIPositionToTween& t) {
        t.To = {100, 0};
        t.Duration = pass;
    });
    heard->Hear(tween.OnStart, tween.OnCompleted);
    engine.Step();
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(30, 40));
    tween.PlayTween(true);
    engine.RunFrames(3);
    tween.PlayTween(true);
    EXPECT_EQ(tween.From, rect->anchoredPosition) << "the second pass starts where the first has brought it";
    EXPECT_NEAR(tween.From.x, 30 + 70 * Along(2), 1e-4f);
    engine.RunFrames(8);
    tween.PlayTween(false);
    engine.RunFrames(8);
    EXPECT_THAT(heard->events, ElementsAre("2:start", "5:start", "7:completed", "10:completed"));
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(100, 0));
}

class ToObject : public test::TweenTest {
protected:
    void SetUp() override {
        TweenTest::SetUp();
        goal = &scene.CreateObject("goal", &canvas).AddComponent<RectTransform>();
        goal->anchoredPosition = {100, 200};
        goal->gameObject().transform().localRotation = AboutZ(90);
        rect->anchoredPosition = {-50, 0};
    }
    UITransformToObjectTween& Carry(RectTransform* target) {
        auto& tween = Add<UITransformToObjectTween>([&](UITransformToObjectTween& t) {
            t.Target = target;
            t.Duration = pass;
            t.Ease = EaseOutBack;  // overshoots, flattened at the ends
        });
        heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnReverseStart, &tween.OnReverseCompleted);
        return tween;
    }
    RectTransform* goal = nullptr;
};

TEST_F(ToObject, ItCarriesTheElementOntoAMovingTargetAndBackToWhereItWasCreated) {
    auto& tween = Carry(goal);
    EXPECT_EQ(tween.OriginalPosition, glm::vec2(310, 640));
    tween.PlayTween();
    engine.RunFrames(3);
    goal->anchoredPosition = {-100, 0};
    engine.RunFrames(5);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(-100, 0)) << "followed the target";
    EXPECT_TRUE(SameRotation(panel.transform().rotation(), AboutZ(90)));
    tween.PlayTween();  // played in already
    tween.ReverseTween();
    engine.RunFrames(8);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(-50, 0));
    EXPECT_TRUE(SameRotation(panel.transform().rotation(), AboutZ(0)));
    EXPECT_THAT(heard->events, ElementsAre("1:start", "6:completed", "9:reverse start", "14:reverse completed"));

    tween.ToggleTween();
    engine.RunFrames(3);
    EXPECT_NE(rect->anchoredPosition, glm::vec2(-50, 0));
    tween.SetEnabled(false);
    tween.SetEnabled(true);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(-50, 0)) << "an enable puts it back at once";
    EXPECT_TRUE(SameRotation(panel.transform().rotation(), AboutZ(0)));
    EXPECT_FALSE(tween.Played);
}

TEST_F(ToObject, WithoutATargetTheElementStaysAndTheEventsStillCome) {
    auto& tween = Carry(nullptr);
    tween.PlayTween();
    engine.RunFrames(6);
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(-50, 0));
    EXPECT_THAT(heard->events, ElementsAre("1:start", "6:completed"));
}

TEST_F(TransformTweens, AShakeRunsItsActiveRecordsOnlyAndEndsAtRest) {
    panel.transform().localPosition = {1, 2, 3};
    auto& shake = Add<UIShakeTween>({});
    heard->Hear(shake.position.OnStart, shake.position.OnCompleted);
    shake.PlayTween();
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0) << "no record active";
    engine.RunFrames(2);
    EXPECT_THAT(heard->events, IsEmpty());

    shake.position.isActive = true;
    shake.position.Ammount = {0.5f, 0, 0};
    shake.position.Duration = pass;
    shake.PlayTween();
    engine.RunFrames(3);
    const glm::vec3 moved = panel.transform().localPosition;
    EXPECT_NE(moved.x, 1.0f);
    EXPECT_LE(std::abs(moved.x - 1), 0.5f);
    EXPECT_EQ(moved.y, 2);
    engine.RunFrames(4);
    EXPECT_EQ(panel.transform().localPosition, glm::vec3(1, 2, 3));
    EXPECT_THAT(heard->events, ElementsAre("3:start", "8:completed"));

    shake.AutoStart = true;  // played by the automatic start, stopped in the middle
    engine.RunFrames(2);
    shake.StopTween();
    EXPECT_EQ(panel.transform().localPosition, glm::vec3(1, 2, 3));
    EXPECT_THAT(heard->events, ElementsAre("3:start", "8:completed", "10:start"));
}

}  // namespace
}  // namespace tuvik
