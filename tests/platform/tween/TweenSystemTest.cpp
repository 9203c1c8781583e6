#include "platform/tween/TweenSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/tween/Easing.h"
#include "support/EngineFixture.h"
#include "support/GlmExpect.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;

// Writes down every callback of its tweens, with the frame and the value.
class Tweened : public Component {
public:
    std::vector<std::string> calls;
    TweenSettings Settings(float from, float to, float duration, const std::string& tag = "") {
        TweenSettings s;
        s.from = glm::vec4(from);
        s.to = glm::vec4(to);
        s.duration = duration;
        s.onStart = [this, tag] { Note(tag + "start"); };
        s.onUpdate = [this, tag](const glm::vec4& v) {
            std::ostringstream text;
            text << tag << v.x;
            Note(text.str());
        };
        s.onComplete = [this, tag] { Note(tag + "complete"); };
        return s;
    }

private:
    void Note(const std::string& what) { calls.push_back(std::to_string(time().frameCount) + ":" + what); }
};

class Tweens : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        owner = &object.AddComponent<Tweened>();
        engine.Step();  // frame 1: the component wakes
    }
    TweenSystem& tweens() { return TweenSystem::Of(engine); }

    GameObject& object = scene.CreateObject("o");
    Tweened* owner = nullptr;
};

// At 25 fps a frame is 0.04 s.
TEST_F(Tweens, APassUpdatesEveryFrameAndEndsExactlyOnItsValueThenCompletes) {
    tweens().Start(object, *owner, owner->Settings(0.1f, 0.3f, 0.1f));
    engine.RunFrames(5);
    EXPECT_THAT(owner->calls, ElementsAre("2:start", "2:0.1", "3:0.18", "4:0.26", "5:0.3", "5:complete"));
    EXPECT_EQ(tweens().Count(object), 0);
}

TEST_F(Tweens, AZeroLengthTweenStartsUpdatesOnceAndCompletesInOneFrame) {
    tweens().Start(object, *owner, owner->Settings(0, 1, 0));
    engine.Step();
    EXPECT_THAT(owner->calls, ElementsAre("2:start", "2:1", "2:complete"));
}

TEST_F(Tweens, LoopsWaitTheirDelayBeforeEveryPassAndWithNoDelayTheNextStartComesFirst) {
    auto delayed = owner->Settings(0, 1, 0.04f, "d");
    delayed.delay = 0.08f;
    delayed.loop = "loop";
    tweens().Start(object, *owner, delayed);
    engine.RunFrames(8);
    EXPECT_THAT(owner->calls, ElementsAre("4:dstart", "4:d0", "5:d1", "5:dcomplete", "7:dstart", "7:d0", "8:d1", "8:dcomplete"));

    owner->calls.clear();
    tweens().Stop(object);
    auto pingPong = owner->Settings(0, 1, 0, "p");
    pingPong.loop = "pingPong";
    tweens().Start(object, *owner, pingPong);
    engine.RunFrames(2);
    EXPECT_THAT(owner->calls, ElementsAre("10:pstart", "10:p1", "10:pstart", "10:pcomplete",  // at most one pass a frame
                                          "11:p0", "11:pstart", "11:pcomplete"));
}

TEST_F(Tweens, APingPongGoesBackThroughTheMiddleOfItsPass) {
    auto pingPong = owner->Settings(0, 1, 0.08f);
    pingPong.loop = "pingPong";
    pingPong.ease = "easeInQuad";
    tweens().Start(object, *owner, pingPong);
    engine.RunFrames(5);
    EXPECT_THAT(owner->calls, ElementsAre("2:start", "2:0", "3:0.25", "4:1", "4:start", "4:complete", "5:0.75", "6:0",
                                          "6:start", "6:complete"));
}

TEST_F(Tweens, StopPauseAndResumeActOnEveryTweenOfTheObject) {
    auto& other = object.AddComponent<Tweened>();
    tweens().Start(object, *owner, owner->Settings(0, 1, 0.4f, "a"));
    auto delayed = other.Settings(0, 1, 0.04f, "b");
    delayed.delay = 0.08f;
    tweens().Start(object, other, delayed);
    engine.Step();  // frame 2: a starts, b waits
    tweens().Pause(object);
    engine.RunFrames(5);
    tweens().Resume(object);
    engine.RunFrames(2);  // b had 0.04 s of its delay left
    EXPECT_THAT(other.calls, ElementsAre("9:bstart", "9:b0"));
    EXPECT_THAT(owner->calls, ElementsAre("2:astart", "2:a0", "8:a0.1", "9:a0.2"));
    tweens().Stop(object);
    engine.RunFrames(20);
    EXPECT_EQ(owner->calls.size(), 4u) << "no callback after a stop";
    EXPECT_EQ(other.calls.size(), 2u);
}

TEST_F(Tweens, TweensStartedByACallbackStepInTheSameSlotAfterTheRestAndCanBeStoppedBeforeTheirFirstStep) {
    auto a = owner->Settings(0, 1, 0.08f, "a");
    a.onStart = [this, noted = a.onStart] {
        noted();
        // Enough of them that the list must grow while a's callback runs.
        TweenSettings quiet;
        quiet.duration = 0.04f;
        for (int i = 0; i < 64; ++i) tweens().Start(object, *owner, quiet);
        tweens().Start(object, *owner, owner->Settings(0, 1, 0.04f, "b"));
    };
    tweens().Start(object, *owner, a);
    tweens().Start(object, *owner, owner->Settings(0, 1, 0.04f, "c"));
    engine.RunFrames(2);
    EXPECT_THAT(owner->calls, ElementsAre("2:astart", "2:a0", "2:cstart", "2:c0", "2:bstart", "2:b0", "3:a0.5", "3:c1",
                                          "3:ccomplete", "3:b1", "3:bcomplete"));

    tweens().Stop(object);
    owner->calls.clear();
    auto d = owner->Settings(0, 1, 0.04f, "d");
    d.onStart = [this] {
        tweens().Start(object, *owner, owner->Settings(0, 1, 0.04f, "e"));
        tweens().Stop(object);
    };
    tweens().Start(object, *owner, d);
    engine.RunFrames(2);
    EXPECT_THAT(owner->calls, ElementsAre()) << "both stopped before any further callback";
    EXPECT_EQ(tweens().Count(object), 0);
}

TEST_F(Tweens, CallbacksAreHeldWeaklyAndRealTimeIgnoresTheTimeScale) {
    auto& gone = object.AddComponent<Tweened>();
    tweens().Start(object, gone, gone.Settings(0, 1, 1));
    engine.Destroy(gone);
    engine.SetTimeScale(0);
    auto real = owner->Settings(0, 1, 0.08f);
    real.realTime = true;
    tweens().Start(object, *owner, real);
    engine.RunFrames(3);
    EXPECT_THAT(owner->calls, ElementsAre("2:start", "2:0", "3:0.5", "4:1", "4:complete"));
    EXPECT_EQ(tweens().Count(object), 0) << "the destroyed component's tween is gone";
}

TEST_F(Tweens, AShakeDiesAwayAroundItsStartAndAStopOrASecondShakePutsItBack) {
    object.transform().localPosition = {1, 2, 3};
    ShakeSettings shake;
    shake.amount = {0.5f, 0, 0};
    shake.duration = 0.4f;
    tweens().Shake(object, *owner, shake);
    float widest = 0;
    for (int i = 0; i < 9; ++i) {
        engine.Step();
        const glm::vec3 p = object.transform().localPosition;
        EXPECT_LE(std::abs(p.x - 1), 0.5f * (1 - 0.1f * static_cast<float>(i)) + 1e-5f);
        EXPECT_EQ(p.y, 2.0f);
        widest = std::max(widest, std::abs(p.x - 1));
    }
    EXPECT_GT(widest, 0.0f);
    engine.RunFrames(2);
    test::ExpectNear(object.transform().localPosition, {1, 2, 3}, 0);

    tweens().Shake(object, *owner, shake);
    engine.RunFrames(3);
    tweens().Shake(object, *owner, shake);  // the second starts from the rest, not from a shaken place
    engine.RunFrames(3);
    tweens().Stop(object);
    test::ExpectNear(object.transform().localPosition, {1, 2, 3}, 0);
}

TEST(EasingCurves, EveryCurveStartsAndEndsExactlyOnItsValuesAndUnknownNamesAreLinear) {
    for (const char* name : {"easeInQuad", "easeOutQuad", "easeInOutQuad", "easeInCubic", "easeOutCubic", "easeInOutCubic",
                             "easeInQuart", "easeOutQuart", "easeInOutQuart", "easeInQuint", "easeOutQuint",
                             "easeInOutQuint", "easeInSine", "easeOutSine", "easeInOutSine", "easeInExpo", "easeOutExpo",
                             "easeInOutExpo", "easeInCirc", "easeOutCirc", "easeInOutCirc", "linear", "spring",
                             "easeInBounce", "easeOutBounce", "easeInOutBounce", "easeInBack", "easeOutBack",
                             "easeInOutBack", "easeInElastic", "easeOutElastic", "easeInOutElastic"}) {
        const EasingCurve curve = EasingCurveNamed(name);
        EXPECT_NEAR(curve(0), 0.0f, 1e-6f) << name;
        EXPECT_NEAR(curve(1), 1.0f, 1e-6f) << name;
    }
    EXPECT_EQ(EasingCurveNamed("easeOutExpo")(1), 1.0f) << "with its end case";
    EXPECT_EQ(EasingCurveNamed("nonsense"), EasingCurveNamed("linear"));
    EXPECT_EQ(EasingCurveNamed("linear")(1.5f), 1.0f) << "linear is clamped";
    EXPECT_NEAR(EasingCurveNamed("easeOutBack")(0.58f), 1.1f, 0.01f);
    EXPECT_GT(EasingCurveNamed("spring")(0.7f), 1.0f) << "the spring overshoots";
}

// The curves read from tables follow their formulas between the table's steps, at its steps and
// beyond a pass.
TEST(EasingCurves, TabledCurvesFollowTheirFormulas) {
    const struct {
        EasingCurve tabled, formula;
        float within;
    } curves[] = {{Easing::InSine, Easing::Exact::InSine, 2.5e-7f},         {Easing::OutSine, Easing::Exact::OutSine, 2.5e-7f},
                  {Easing::InOutSine, Easing::Exact::InOutSine, 2.5e-7f},   {Easing::InExpo, Easing::Exact::InExpo, 1e-6f},
                  {Easing::OutExpo, Easing::Exact::OutExpo, 1e-6f},       {Easing::InOutExpo, Easing::Exact::InOutExpo, 2e-6f},
                  {Easing::Spring, Easing::Exact::Spring, 5e-6f},         {Easing::InElastic, Easing::Exact::InElastic, 5e-6f},
                  {Easing::OutElastic, Easing::Exact::OutElastic, 5e-6f}, {Easing::InOutElastic, Easing::Exact::InOutElastic, 2e-5f}};
    for (const auto& c : curves) {
        float worst = 0;
        for (int i = 0; i <= 1 << 16; ++i) {
            const float k = static_cast<float>(i) / (1 << 16);
            worst = std::max(worst, std::abs(c.tabled(k) - c.formula(k)));
            if (i % 16 == 0 && i > 0 && i < 1 << 16) {
                ASSERT_EQ(c.tabled(k), c.formula(k)) << k;  // a step of the table
            }
        }
        EXPECT_LE(worst, c.within);
        for (float k : {-0.25f, 0.0f, 1.0f, 1.5f}) EXPECT_EQ(c.tabled(k), c.formula(k)) << k;
        EXPECT_TRUE(std::isnan(c.tabled(std::nanf("")))) << "as its formula answers";
    }
}

}  // namespace
}  // namespace tuvik
