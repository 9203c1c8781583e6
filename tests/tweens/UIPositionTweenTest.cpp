#include "tweens/UIPositionTween.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/tween/TweenSystem.h"
#include "tweens/TweenFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class PositionTween : public test::TweenTest {
protected:
    UIPositionTween& Slide(bool autoStart = false, float duration = pass) {
        auto& tween = Add<UIPositionTween>([&](UIPositionTween& t) {
            t.AutoStart = autoStart;
            t.From = {0, 0};
            t.To = {100, 0};
            t.Duration = duration;
        });
        heard->Hear(tween.OnStart, tween.OnCompleted, &tween.OnReverseStart, &tween.OnReverseCompleted);
        return tween;
    }
    float x() const { return rect->anchoredPosition.x; }
};

TEST_F(PositionTween, EveryOperationMovesBetweenTheSidesAsTheTableSays) {
    enum Pass { None, Forward, Reverse };
    struct Case {
        bool in;
        const char* operation;
        void (*call)(UIPositionTween&);
        bool inAfter;
        Pass started;
    };
    const Case cases[] = {
        {false, "PlayTween(false)", [](UIPositionTween& t) { t.PlayTween(false); }, true, Forward},
        {false, "PlayTween(true)", [](UIPositionTween& t) { t.PlayTween(true); }, true, Forward},
        {true, "PlayTween(false)", [](UIPositionTween& t) { t.PlayTween(false); }, true, None},
        {true, "PlayTween(true)", [](UIPositionTween& t) { t.PlayTween(true); }, true, Forward},
        {true, "ReverseTween(false)", [](UIPositionTween& t) { t.ReverseTween(false); }, false, Reverse},
        {true, "ReverseTween(true)", [](UIPositionTween& t) { t.ReverseTween(true); }, false, Reverse},
        {true, "PlaybackTween(false)", [](UIPositionTween& t) { t.PlaybackTween(false); }, false, Reverse},
        {true, "PlaybackTween(true)", [](UIPositionTween& t) { t.PlaybackTween(true); }, false, Reverse},
        {false, "ReverseTween(false)", [](UIPositionTween& t) { t.ReverseTween(false); }, false, None},
        {false, "PlaybackTween(false)", [](UIPositionTween& t) { t.PlaybackTween(false); }, false, None},
        {false, "ReverseTween(true)", [](UIPositionTween& t) { t.ReverseTween(true); }, false, Reverse},
        {false, "PlaybackTween(true)", [](UIPositionTween& t) { t.PlaybackTween(true); }, false, Reverse},
        {false, "ToggleTween()", [](UIPositionTween& t) { t.ToggleTween(); }, true, Forward},
        {true, "ToggleTween()", [](UIPositionTween& t) { t.ToggleTween(); }, false, Reverse},
        {true, "Reset()", [](UIPositionTween& t) { t.Reset(); }, false, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.in ? "in, " : "out, ") + c.operation);
        auto& tween = Slide();
        if (c.in) tween.PlayTween(false);
        engine.RunFrames(8);
        ASSERT_EQ(tween.Played, c.in);
        heard->events.clear();
        c.call(tween);
        engine.RunFrames(8);
        EXPECT_EQ(tween.Played, c.inAfter);
        EXPECT_EQ(x(), c.inAfter ? 100 : 0) << "on the side it counts as";
        switch (c.started) {
            case None: EXPECT_THAT(heard->events, IsEmpty()); break;
            case Forward: EXPECT_THAT(heard->events, ElementsAre(::testing::EndsWith(":start"), ::testing::EndsWith(":completed"))); break;
            case Reverse:
                EXPECT_THAT(heard->events, ElementsAre(::testing::EndsWith(":reverse start"), ::testing::EndsWith(":reverse completed")));
                break;
        }
        engine.Destroy(tween);
        engine.Step();
    }
}

TEST_F(PositionTween, ItsFirstRunPutsTheElementAtFromAndAPassWritesEveryFrameUpToItsEnd) {
    rect->anchoredPosition = {50, 50};
    auto& tween = Slide();
    tween.From = {10, 20};
    engine.Step();
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(10, 20));
    tween.PlayTween(false);
    for (int frames = 0; frames < 6; ++frames) {
        engine.Step();
        EXPECT_NEAR(x(), 10 + 90 * Along(frames), 1e-4f) << frames;
    }
    EXPECT_EQ(rect->anchoredPosition, glm::vec2(100, 0)) << "exactly on its end";
}

TEST_F(PositionTween, TwoTogglesRunBothPassesToTheirEndsWithAllFourEvents) {
    auto& tween = Slide();
    tween.ToggleTween();
    tween.ToggleTween();
    engine.RunFrames(8);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "1:reverse start", "6:completed", "6:reverse completed"));
    EXPECT_FALSE(tween.Played);
}

TEST_F(PositionTween, ALoopWithNoDelayStartsEachPassJustBeforeThePassBeforeCompletesAndOnlyAResetEndsIt) {
    auto& tween = Slide(false, 0.07f);
    tween.Loop = LoopType::Loop;
    tween.PlayTween(false);
    engine.RunFrames(5);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "3:start", "3:completed", "5:start", "5:completed"));
    tween.Reset();
    engine.RunFrames(5);
    EXPECT_EQ(heard->events.size(), 5u);
    EXPECT_EQ(x(), 0);
    EXPECT_FALSE(tween.Played);
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0);
}

TEST_F(PositionTween, DisablingMidPassStopsItSilentlyAndTheNextEnableStartsAfresh) {
    auto& tween = Slide(/*autoStart=*/true);
    engine.RunFrames(3);  // the automatic start in frame 1
    tween.SetEnabled(false);
    engine.RunFrames(6);
    EXPECT_THAT(heard->events, ElementsAre("1:start")) << "no completion";
    EXPECT_NEAR(x(), 100 * Along(2), 1e-4f) << "where the last update left it";

    tween.SetEnabled(true);
    EXPECT_FALSE(tween.Played);
    tween.ReverseTween(false);
    engine.Step();  // frame 10: played forward again, back at From at once
    EXPECT_THAT(heard->events, ElementsAre("1:start", "10:start"));
    EXPECT_EQ(x(), 0);
    engine.RunFrames(6);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "10:start", "15:completed")) << "once per enable";
}

TEST_F(PositionTween, PlaybackFromTheMiddleReturnsToFromWhileTheForwardPassGoesOnToItsEnd) {
    auto& tween = Slide();
    tween.PlayTween(false);
    engine.RunFrames(3);
    ASSERT_NEAR(x(), 100 * Along(2), 1e-4f);
    tween.PlaybackTween(false);
    engine.RunFrames(8);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "4:reverse start", "6:completed", "9:reverse completed"));
    EXPECT_EQ(x(), 0);
}

TEST_F(PositionTween, WithoutAnElementTheEventsStillCome) {
    engine.Destroy(*rect);
    engine.Step();
    auto& tween = Slide(false, 0);
    tween.PlayTween(false);
    tween.SetTo();  // nothing to read
    engine.Step();
    EXPECT_THAT(heard->events, ElementsAre("2:start", "2:completed"));
    EXPECT_EQ(tween.To, glm::vec2(100, 0));
}

TEST_F(PositionTween, EveryPublicPlayingOrStoppingCallIsNotedWithItsObjectUntilTheProcessStateIsReset) {
    auto& tween = Slide(/*autoStart=*/true);
    TweenComponent::Called.AddListener(heard, &test::Heard::OnCall);
    engine.Step();  // the automatic start
    tween.ToggleTween();
    tween.PlaybackTween(true);
    tween.SetFrom();
    tween.Reset();
    EXPECT_THAT(heard->calls, ElementsAre("panel PlayTween(false)", "panel ToggleTween()", "panel PlaybackTween(true)",
                                          "panel Reset()"));
    ProcessState::ResetAll();
    EXPECT_EQ(TweenComponent::Called.ListenerCount(), 0);
}

}  // namespace
}  // namespace tuvik
