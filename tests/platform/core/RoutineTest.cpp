/*
 * Checks coroutine routines that a component owns: what resumes them, and what ends them early.
 * Runner's routines note their progress with the frame number, and the engine resumes them as
 * frames pass. Whether a stopped routine's frame was really destroyed is read from the use count
 * of a shared_ptr that the frame holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using test::Journal;
using ::testing::ElementsAre;

class Runner : public Component {
public:
    explicit Runner(Journal& journal) : journal_(journal) {}
    bool flag = false;
    int evaluations = 0;

    void Note(const std::string& what) { journal_.Add(what + "@" + std::to_string(time().frameCount)); }

    Routine Steps() {
        Note("begin");
        co_await NextFrame{};
        Note("next");
        co_await Seconds{0.2f};
        Note("seconds");
        co_await Until{[this] {
            ++evaluations;
            return flag;
        }};
        Note("until");
    }
    // The routine's frame holds a copy of the token; destroying the frame releases it.
    Routine Forever(std::shared_ptr<int> /*token*/) {
        for (;;) {
            Note("tick");
            co_await NextFrame{};
        }
    }
    Routine StopsItself() {
        Note("before");
        // Called while this routine's own frame is executing, so that frame must stay valid until
        // the next co_await suspends it.
        SetEnabled(false);
        co_await NextFrame{};
        Note("never");
    }
    Routine UntilAlreadyTrue() {
        co_await Until{[] { return true; }};
        Note("straight on");
    }

private:
    Journal& journal_;
};

class Routines : public EngineTest {
protected:
    // Initialised after the base fixture, whose scene and journal it uses.
    Runner& runner = scene.CreateObject("r").AddComponent<Runner>(journal);
};

TEST_F(Routines, WaitForAFrameSecondsAndACondition) {
    engine.Step();
    runner.StartRoutine(runner.Steps());  // during frame 1, after its routine step
    engine.RunFrames(9);                  // frames 2..10
    // The 0.2 s wait begins in frame 2 and ends in frame 7, five frames of 0.04 s later.
    EXPECT_THAT(journal.entries, ElementsAre("begin@1", "next@2", "seconds@7"));
    // Evaluated in frames 7, 8, 9 and 10; frame 11 makes it five.
    EXPECT_EQ(runner.evaluations, 4) << "evaluated when the wait began and once in each later frame";
    runner.flag = true;
    engine.Step();
    EXPECT_THAT(journal.entries.back(), "until@11");
    EXPECT_EQ(runner.evaluations, 5);
}

TEST_F(Routines, AConditionThatAlreadyHoldsGoesStraightOn) {
    runner.StartRoutine(runner.UntilAlreadyTrue());
    // No frame has run, so the whole routine finished inside StartRoutine.
    EXPECT_THAT(journal.entries, ElementsAre("straight on@0"));
}

TEST_F(Routines, DisablingTheComponentStopsThemForGood) {
    auto token = std::make_shared<int>(0);
    runner.StartRoutine(runner.Forever(token));
    engine.RunFrames(2);
    runner.SetEnabled(false);
    // Only the test's own pointer is left. Enabling the component again does not bring the routine
    // back.
    EXPECT_EQ(token.use_count(), 1) << "the routine's frame is gone";
    runner.SetEnabled(true);
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries, ElementsAre("tick@0", "tick@1", "tick@2"));
}

TEST_F(Routines, DestroyingTheObjectStopsThem) {
    auto token = std::make_shared<int>(0);
    runner.StartRoutine(runner.Forever(token));
    engine.Destroy(runner.gameObject());
    engine.Step();
    EXPECT_EQ(token.use_count(), 1);
    engine.Step();
    // The routine still ticks in the frame that destroys its object, and not in the one after.
    EXPECT_THAT(journal.entries, ElementsAre("tick@0", "tick@1"));
}

TEST_F(Routines, ARoutineMayDisableItsOwnComponent) {
    runner.StartRoutine(runner.StopsItself());
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries, ElementsAre("before@0"));
}

TEST_F(Routines, StopRoutineStopsOnlyThatOne) {
    auto a = std::make_shared<int>(0);
    auto b = std::make_shared<int>(0);
    RoutineId first = runner.StartRoutine(runner.Forever(a));
    runner.StartRoutine(runner.Forever(b));
    runner.StopRoutine(first);
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_GT(b.use_count(), 1);
}

TEST_F(Routines, DoNotStartOnADisabledComponent) {
    runner.SetEnabled(false);
    // Refused with id 0 and the body never runs, or it would have noted "straight on" without
    // waiting.
    EXPECT_EQ(runner.StartRoutine(runner.UntilAlreadyTrue()), 0u);
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(Routines, SecondsFollowTheTimeScale) {
    engine.SetTimeScale(0.5f);
    // The runner is passed as a parameter and not captured: the closure is a temporary that dies
    // at the end of this statement, while parameters are kept in the coroutine's frame.
    runner.StartRoutine([](Runner& r) -> Routine {
        co_await Seconds{0.04f};
        r.Note("done");
    }(runner));
    engine.RunFrames(3);
    // At half speed a 0.04 s frame adds 0.02 s, so the wait takes two frames.
    EXPECT_THAT(journal.entries, ElementsAre("done@2"));
}

}  // namespace
}  // namespace tuvik
