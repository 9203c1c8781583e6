#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <typeinfo>

#include "platform/tween/TweenSystem.h"
#include "support/GlmExpect.h"
#include "tweens/PositionAxisTween.h"
#include "tweens/RotationAxisTween.h"
#include "tweens/ScaleAxisTween.h"
#include "tweens/TweenFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::ExpectNear;
using test::SameRotation;

// One listener a axis, so that each axis's events are heard apart.
class AxisTweens : public test::TweenTest {
protected:
    void HearAxes(AxisTween& tween) {
        for (test::Heard*& h : axis) h = &panel.AddComponent<test::Heard>();
        axis[0]->Hear(tween.OnStartXAxis, tween.OnCompletedXAxis);
        axis[1]->Hear(tween.OnStartYAxis, tween.OnCompletedYAxis);
        axis[2]->Hear(tween.OnStartZAxis, tween.OnCompletedZAxis);
    }
    // An interface element's place: its anchored position, which the layout reads, and the depth.
    glm::vec3 position() const { return {rect->anchoredPosition, panel.transform().localPosition.z}; }

    template <class T>
    void Restart(glm::vec3 (*read)(const GameObject&), bool playsAgain) {
        SCOPED_TRACE(typeid(T).name());
        auto& tween = Add<T>([](T& t) {
            t.AutoStart = true;
            t.From = {10, 20, 30};
            t.To = {40, 50, 60};
            t.XDuration = t.YDuration = t.ZDuration = pass;
        });
        heard->events.clear();
        heard->Hear(tween.OnStartXAxis, tween.OnCompletedXAxis);
        const auto at = [first = engine.time().frameCount](int frame, const char* event) {
            return std::to_string(first + frame) + ":" + event;
        };
        engine.Step();  // the first run and the automatic start
        ExpectNear(read(panel), {10, 20, 30}, 1e-3f);
        engine.RunFrames(2);
        tween.SetEnabled(false);
        const glm::vec3 left = read(panel);
        EXPECT_GT(left.x, 10) << "stopped in the middle";
        tween.SetEnabled(true);
        ExpectNear(read(panel), playsAgain ? glm::vec3(10, 20, 30) : left, 1e-3f);
        engine.RunFrames(8);
        if (playsAgain) {
            ExpectNear(read(panel), {40, 50, 60}, 1e-3f);
            EXPECT_THAT(heard->events, ElementsAre(at(1, "start"), at(4, "start"), at(9, "completed")));
        } else {
            ExpectNear(read(panel), left, 1e-3f);
            EXPECT_THAT(heard->events, ElementsAre(at(1, "start")));
        }
        engine.Destroy(tween);
        engine.Step();
    }

    test::Heard* axis[3] = {};
};

TEST_F(AxisTweens, EachAxisRunsOnItsOwnTimingAndLoopAndRaisesOnlyItsOwnEvents) {
    rect->anchoredPosition = {5, 5};
    panel.transform().localPosition.z = 5;
    auto& tween = Add<PositionAxisTween>([](PositionAxisTween& t) {
        t.From = {1, 2, 3};
        t.To = {11, 22, 33};
        t.XDuration = 0.07f;  // two frames a pass, swinging
        t.XLoop = LoopType::PingPong;
        t.YDuration = pass;
        t.UseZAxis = false;
    });
    HearAxes(tween);
    EXPECT_EQ(position(), glm::vec3(1, 2, 3)) << "the enable puts every axis at From, the unused one too";
    tween.PlayTween();
    engine.Step();
    panel.transform().localPosition.z = 7;  // something else moves the unused axis meanwhile
    engine.RunFrames(3);
    EXPECT_NEAR(position().y, 2 + 20 * Along(3), 1e-4f) << "Y on its own pace";
    engine.RunFrames(8);
    EXPECT_EQ(position().y, 22);
    EXPECT_EQ(position().z, 7) << "each axis writes its own and leaves the others";
    EXPECT_THAT(axis[1]->events, ElementsAre("1:start", "6:completed"));
    EXPECT_THAT(axis[2]->events, IsEmpty());
    EXPECT_THAT(axis[0]->events, ElementsAre("1:start", "3:start", "3:completed", "5:start", "5:completed", "7:start",
                                             "7:completed", "9:start", "9:completed", "11:start", "11:completed"))
        << "a swing without end, the next pass starting just before the last one completes";
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 1) << "only the swing runs on";
}

TEST_F(AxisTweens, TheyKeepNoSideSoEveryCallStartsTweensOfTheAxesInUse) {
    auto& tween = Add<PositionAxisTween>([](PositionAxisTween& t) {
        t.To = {10, 20, 30};
        t.XDuration = t.YDuration = pass;
        t.UseZAxis = false;
    });
    HearAxes(tween);
    TweenComponent::Called.AddListener(heard, &test::Heard::OnCall);
    tween.ReverseTween();  // never played
    engine.RunFrames(6);
    EXPECT_EQ(position(), glm::vec3(0, 0, 0));
    tween.PlayTween();
    engine.RunFrames(2);
    tween.PlayTween();
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 4) << "two tweens a axis";
    engine.RunFrames(8);
    EXPECT_EQ(position(), glm::vec3(10, 20, 0));
    EXPECT_THAT(axis[0]->events, ElementsAre("1:start", "6:completed", "7:start", "9:start", "12:completed",
                                             "14:completed"));
    tween.PlayToggle(false);
    engine.RunFrames(6);
    EXPECT_EQ(position(), glm::vec3(0, 0, 0));
    tween.PlayToggle(true);
    engine.RunFrames(6);
    EXPECT_EQ(position(), glm::vec3(10, 20, 0));
    EXPECT_THAT(heard->calls, ElementsAre("panel ReverseTween()", "panel PlayTween()", "panel PlayTween()",
                                          "panel PlayToggle(false)", "panel PlayToggle(true)"));
}

// The layout places an element by its anchored position, so that is what the tween moves, and the
// element is seen moving on the canvas; a plain object's local position moves as before.
TEST_F(AxisTweens, APositionTweenMovesAnElementOnTheCanvasAndAPlainObjectInItsSpace) {
    const auto place = [](PositionAxisTween& t) {
        t.From = {0, 0, 0};
        t.To = {0, 30, 0};
        t.UseXAxis = t.UseZAxis = false;
        t.YDuration = pass;
        t.AutoStart = true;
    };
    const float bottom = rect->canvasRect().min.y;
    Add<PositionAxisTween>(place);
    GameObject& plain = scene.CreateObject("plain");
    plain.AddComponent<PositionAxisTween>(Authored<PositionAxisTween>{place, true});
    engine.RunFrames(8);
    EXPECT_FLOAT_EQ(rect->canvasRect().min.y, bottom + 30);
    EXPECT_EQ(panel.transform().localPosition, glm::vec3(0)) << "the element's transform is the layout's";
    EXPECT_EQ(plain.transform().localPosition, glm::vec3(0, 30, 0));
}

// Each member with AutoStart, disabled in the middle of its pass and enabled again: the position
// and the rotation jump back to From and play again, the scale plays once in its life.
TEST_F(AxisTweens, AReEnableRestartsThePositionAndTheRotationButNotTheScale) {
    Restart<PositionAxisTween>(
        [](const GameObject& o) { return glm::vec3(o.GetComponent<RectTransform>()->anchoredPosition, o.transform().localPosition.z); },
        true);
    Restart<RotationAxisTween>([](const GameObject& o) { return EulerAngles(o.transform().localRotation); }, true);
    Restart<ScaleAxisTween>([](const GameObject& o) { return o.transform().localScale; }, false);
}

// A rotation has two triples of Euler angles, and past 90 degrees of y the engine reads back the
// other one; whichever axis turns, and however far, the object turns by exactly that angle.
TEST_F(AxisTweens, ARotationTurnsEachAxisByItsOwnAngleWhateverTripleItReadsBack) {
    const glm::vec3 rest{20, 40, 60};
    for (int turned = 0; turned < 3; ++turned) {
        SCOPED_TRACE(turned);
        auto& tween = Add<RotationAxisTween>([&](RotationAxisTween& t) {
            t.From = t.To = rest;
            t.From[turned] = 0;
            t.To[turned] = 270;
            t.UseXAxis = turned == 0;
            t.UseYAxis = turned == 1;
            t.UseZAxis = turned == 2;
            t.XDuration = t.YDuration = t.ZDuration = pass;
        });
        tween.PlayTween();
        for (int frame = 0; frame <= 5; ++frame) {
            engine.Step();
            glm::vec3 expected = rest;
            expected[turned] = 270 * Along(frame);
            EXPECT_TRUE(SameRotation(panel.transform().localRotation, EulerRotation(expected)))
                << "frame " << frame << ": " << expected[turned] << " degrees";
        }
        engine.Destroy(tween);
        engine.Step();
    }
}

// The other two angles are those of the rotation as it is when an axis writes: a turn made by
// something else between two writes stays.
TEST_F(AxisTweens, ARotationKeepsATurnMadeBySomethingElseBetweenItsWrites) {
    auto& tween = Add<RotationAxisTween>([](RotationAxisTween& t) {
        t.To = {90, 0, 0};
        t.UseYAxis = t.UseZAxis = false;
        t.XDuration = pass;
    });
    tween.PlayTween();
    engine.RunFrames(2);
    Transform& t = panel.transform();
    t.localRotation = EulerRotation({EulerAngles(t.localRotation).x, 25, 0});
    engine.Step();
    EXPECT_TRUE(SameRotation(t.localRotation, EulerRotation({90 * Along(2), 25, 0})));
    engine.Step();
    EXPECT_TRUE(SameRotation(t.localRotation, EulerRotation({90 * Along(3), 25, 0})));
}

}  // namespace
}  // namespace tuvik
