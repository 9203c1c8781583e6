#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/core/Log.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "tweens/TweenFixture.h"
#include "tweens/UINumberTween.h"
#include "tweens/UISliderToTween.h"
#include "tweens/UISliderTween.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Runs whatever the test asks when a notification it listens to is raised.
class Reaction : public Component {
public:
    std::function<void()> act;
    void Act() { act(); }
};

class EndValueTweens : public test::TweenTest {
protected:
    // A whole-number counter on a text of the panel, its passes `pass` seconds long.
    UINumberTween& Counter(std::function<void(UINumberTween&)> settings = {}) {
        text = &panel.AddComponent<Text>();
        return Add<UINumberTween>([&](UINumberTween& t) {
            t.ForceInteger = true;
            t.Duration = pass;
            if (settings) settings(t);
        });
    }
    // A slider from 0 to 1 and its tween, which runs for a second.
    template <class T>
    T& SliderWith() {
        slider = &panel.AddComponent<Slider>();
        return Add<T>([](T& t) { t.Duration = 1; });
    }
    // The text shown after each of `frames` frames.
    std::vector<std::string> Shown(int frames) {
        std::vector<std::string> shown;
        for (int i = 0; i < frames; ++i) {
            engine.Step();
            shown.push_back(text->text);
        }
        return shown;
    }

    Text* text = nullptr;
    Slider* slider = nullptr;
};

TEST_F(EndValueTweens, EachPassCountsOnFromWhereTheLastEndedAndACallWhileBusyIsLostForGood) {
    auto& counter = Counter([](UINumberTween& t) { t.StartValue = 0; });
    heard->Hear(counter.OnStart, counter.OnCompleted);
    TweenComponent::Called.AddListener(heard, &test::Heard::OnCall);
    counter.AddPlayTween(10);
    EXPECT_THAT(Shown(2), ElementsAre("0", "2"));
    counter.AddPlayTween(5);  // busy
    EXPECT_THAT(Shown(4), ElementsAre("4", "6", "8", "10"));
    EXPECT_EQ(counter.StartValue, 10);
    engine.RunFrames(10);
    EXPECT_EQ(text->text, "10") << "the call made while busy never runs";
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0);

    counter.AddPlayTween(5);
    EXPECT_THAT(Shown(6), ElementsAre("10", "11", "12", "13", "14", "15"));
    EXPECT_EQ(counter.StartValue, 15);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "6:completed", "17:start", "22:completed"));
    EXPECT_THAT(heard->calls, ElementsAre("panel AddPlayTween(10)", "panel AddPlayTween(5)", "panel AddPlayTween(5)"));
}

TEST_F(EndValueTweens, AListenerOfTheCompletionFindsTheComponentBusyAndTheOldStartValue) {
    auto& counter = Counter([](UINumberTween& t) { t.StartValue = 3; });
    auto& reaction = panel.AddComponent<Reaction>();
    float seen = 0;
    reaction.act = [&] {
        seen = counter.StartValue;
        counter.PlayTween(100);
    };
    counter.OnCompleted.AddListener(&reaction, &Reaction::Act);
    counter.PlayTween(7);
    engine.RunFrames(20);
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(counter.StartValue, 7);
    EXPECT_EQ(text->text, "7") << "the listener's call was ignored";
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0);
}

TEST_F(EndValueTweens, TheNumberIsShownByItsFormatAsTheFloorOrTheFloatItIs) {
    struct Case {
        float value;
        bool whole;
        const char* format;
        const char* shown;
    };
    const Case cases[] = {
        {2.9f, true, "", "2"},
        {-2.1f, true, "", "-3"},
        {-0.5f, true, "", "-1"},
        {3e9f, true, "", "3000000000"},  // past an int's range
        {7.9f, true, "Score: {0}", "Score: 7"},
        {2.5f, false, "", "2.5"},
        {2.25f, false, "{0:.1f}", "2.2"},
        {-2.1f, false, "{0} pts", "-2.1 pts"},
        {2.5f, false, "{1}", "2.5"},  // a format that cannot show it: the plain number
    };
    text = &panel.AddComponent<Text>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + c.shown);
        auto& counter = Add<UINumberTween>([&](UINumberTween& t) {
            t.ForceInteger = c.whole;
            t.StringFormat = c.format;
        });
        counter.PlayTween(c.value);
        engine.Step();
        EXPECT_EQ(text->text, c.shown);
        engine.Destroy(counter);
        engine.Step();
    }
}

TEST_F(EndValueTweens, ASliderPassPastTheMaximumWaitsThereAndTheNextStartsFromTheLimit) {
    struct Case {
        float end;
        float startAfter;
    };
    for (const Case c : {Case{2, 1}, Case{-3, 0}, Case{0.5f, 0.5f}}) {
        SCOPED_TRACE(c.end);
        auto& tween = SliderWith<UISliderTween>();
        tween.StartValue = 0.5f;  // the slider rests there from the next enable
        tween.SetEnabled(false);
        tween.SetEnabled(true);
        ASSERT_EQ(slider->value(), 0.5f);
        tween.PlayTween(c.end);
        engine.RunFrames(30);
        EXPECT_EQ(slider->value(), c.startAfter);
        EXPECT_EQ(tween.StartValue, c.startAfter);
        engine.Destroy(tween);
        engine.Destroy(*slider);
        engine.Step();
    }
}

TEST_F(EndValueTweens, ASliderReachesItsMaximumHalfWayToTwiceItAndStaysThere) {
    auto& tween = SliderWith<UISliderTween>();
    tween.PlayTween(2);
    engine.RunFrames(12);  // 0.44 s into the pass
    EXPECT_NEAR(slider->value(), 0.88f, 1e-4f);
    engine.RunFrames(2);
    EXPECT_EQ(slider->value(), 1);
    EXPECT_EQ(tween.StartValue, 0) << "busy until the pass ends";
    engine.RunFrames(8);
    EXPECT_EQ(slider->value(), 1);
    engine.RunFrames(8);
    EXPECT_EQ(tween.StartValue, 1);
    tween.AddPlayTween(-0.5f);
    engine.Step();
    EXPECT_EQ(slider->value(), 1) << "from the limit, not from 2";
}

TEST_F(EndValueTweens, AReEnableUndoesACutPassButTheToTweenStartsWhereTheSliderWasLeft) {
    auto& tween = SliderWith<UISliderTween>();
    tween.StartValue = 0.25f;
    tween.SetEnabled(false);
    tween.SetEnabled(true);
    tween.PlayTween(1);
    engine.RunFrames(10);
    tween.SetEnabled(false);
    engine.RunFrames(30);
    EXPECT_NEAR(slider->value(), 0.25f + 0.75f * 0.36f, 1e-4f) << "where the last update left it";
    tween.SetEnabled(true);
    EXPECT_EQ(slider->value(), 0.25f);
    EXPECT_EQ(tween.StartValue, 0.25f);
    engine.Destroy(tween);
    engine.Step();

    auto& to = Add<UISliderToTween>([](UISliderToTween& t) { t.Duration = 1; });
    to.PlayTween(1);
    engine.RunFrames(10);
    to.SetEnabled(false);
    const float left = slider->value();
    ASSERT_NEAR(left, 0.25f + 0.75f * 0.36f, 1e-4f);
    to.SetEnabled(true);
    EXPECT_EQ(slider->value(), left);
    to.PlayTween(0);
    engine.Step();
    EXPECT_EQ(slider->value(), left) << "its next pass starts there";
    engine.RunFrames(30);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(EndValueTweens, ALoopIsBusyOnlyUntilItsFirstRoundEndsAndCommitsItsEndEveryRound) {
    auto& counter = Counter([](UINumberTween& t) {
        t.Duration = 0.07f;
        t.Loop = LoopType::Loop;
    });
    heard->Hear(counter.OnStart, counter.OnCompleted);
    counter.PlayTween(10);
    engine.RunFrames(2);
    counter.PlayTween(20);  // busy: lost
    engine.Step();
    EXPECT_THAT(heard->events, ElementsAre("1:start", "3:start", "3:completed"));
    EXPECT_EQ(counter.StartValue, 10);
    counter.PlayTween(20);  // no longer busy: a second tween beside the loop
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 2);
    engine.RunFrames(2);
    EXPECT_THAT(heard->events, ElementsAre("1:start", "3:start", "3:completed", "4:start", "5:start", "5:completed"));
    EXPECT_EQ(counter.StartValue, 20) << "the latest end value, committed by the loop's completion";
    counter.SetEnabled(false);
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0);
}

TEST_F(EndValueTweens, TheDemonstrationsRunFromWhereTheySay) {
    auto& counter = Counter([](UINumberTween& t) { t.StartValue = 5; });
    counter.Test();
    engine.RunFrames(8);
    EXPECT_EQ(text->text, "105");

    auto& tween = SliderWith<UISliderTween>();
    slider->maxValue = 4;
    tween.Test();
    engine.Step();
    EXPECT_EQ(slider->value(), 1);
    engine.RunFrames(30);
    EXPECT_EQ(tween.StartValue, 3);
    engine.Destroy(tween);
    engine.Destroy(*slider);
    engine.Step();

    // The to-tween looks its slider up again, so one added after it is found.
    auto& to = Add<UISliderToTween>([](UISliderToTween& t) { t.Duration = 1; });
    to.PlayTween(1);
    engine.RunFrames(30);
    slider = &panel.AddComponent<Slider>();
    slider->maxValue = 8;
    to.Test();
    engine.Step();
    EXPECT_EQ(slider->value(), 2);
    engine.RunFrames(30);
    EXPECT_EQ(slider->value(), 6);
}

TEST_F(EndValueTweens, AnEndThatIsNotANumberIsRefusedAndLeavesTheComponentFree) {
    auto& counter = Counter([](UINumberTween& t) { t.StartValue = 1; });
    Log::Capture logs;
    counter.PlayTween(std::numeric_limits<float>::quiet_NaN());
    counter.AddPlayTween(std::numeric_limits<float>::infinity());
    EXPECT_THAT(logs.texts(), ElementsAre(HasSubstr("end value nan refused"), HasSubstr("end value inf refused")));
    EXPECT_EQ(TweenSystem::Of(engine).Count(panel), 0);
    counter.AddPlayTween(1);
    engine.RunFrames(8);
    EXPECT_EQ(text->text, "2");
}

TEST_F(EndValueTweens, TheirCallsAreNotedAsWritten) {
    TweenComponent::Called.AddListener(heard, &test::Heard::OnCall);
    auto& counter = Counter();
    counter.PlayTween(2.5f);
    counter.Test();
    auto& to = SliderWith<UISliderToTween>();
    to.PlayTween(-1);
    to.Test();
    EXPECT_THAT(heard->calls,
                ElementsAre("panel PlayTween(2.5)", "panel Test()", "panel PlayTween(-1)", "panel Test()"));
}

}  // namespace
}  // namespace tuvik
