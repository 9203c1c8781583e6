#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "character/AnimatorEndEvent.h"
#include "character/CharacterBehaviours.h"
#include "character/InstrumentAnimationEvent.h"
#include "character/IntParameterRandomSetter.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CharacterBehavioursTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCharacterBehaviours();
    }
    GameObject& tuvik = scene.CreateObject("Tuvik");
    Animator& animator = tuvik.AddComponent<Animator>();
};

// Writes "<what>@<frame>" for the end event's notifications; Once removes itself first thing, as
// the character controller's one-shot listeners do.
class EndListener : public Component {
public:
    explicit EndListener(test::Journal& journal) : journal_(journal) {}
    AnimatorEndEvent* event = nullptr;
    void Entered() { Note("entered"); }
    void Exited() { Note("exited"); }
    void Once() {
        event->EnterAnimation.RemoveListener(this, &EndListener::Once);
        Note("once");
    }

private:
    void Note(const char* what) { journal_.Add(std::string(what) + "@" + std::to_string(time().frameCount)); }
    test::Journal& journal_;
};

// Idle carries the end event; Go leads to Head (0.2 s, five steps), which carries a second one.
constexpr const char* kHome = R"({
  "parameters": [{"name": "Go", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "clip": "idle", "length": 1, "loop": true, "behaviours": [{"type": "AnimatorEndEvent"}],
     "transitions": [{"to": "Head", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
    {"name": "Head", "clip": "head", "length": 0.2, "behaviours": [{"type": "AnimatorEndEvent"}],
     "transitions": [{"to": "Idle", "exitTime": 1}]}]}]})";

TEST_F(CharacterBehavioursTest, TheEndEventAnnouncesItsStateEnteredAndLeft) {
    animator.SetController(test::LoadController(kHome));
    auto& listener = scene.CreateObject("listener").AddComponent<EndListener>(journal);
    auto ends = animator.GetBehaviours<AnimatorEndEvent>();
    ASSERT_EQ(ends.size(), 2u);
    // The first one found is the one on Idle, where the code waits for the character to come back.
    AnimatorEndEvent* end = animator.GetBehaviour<AnimatorEndEvent>();
    ASSERT_EQ(end, ends[0]);
    listener.event = end;
    end->EnterAnimation.AddListener(&listener, &EndListener::Entered);
    end->ExitAnimationEnded.AddListener(&listener, &EndListener::Exited);
    end->EnterAnimation.AddListener(&listener, &EndListener::Once);
    engine.Step();
    EXPECT_TRUE(end->inState());
    animator.SetTrigger("Go");
    engine.Step();  // Idle -> Head in frame 2
    EXPECT_FALSE(end->inState());
    EXPECT_TRUE(ends[1]->inState());
    engine.RunFrames(5);  // back in frame 7
    EXPECT_TRUE(end->inState());
    animator.SetTrigger("Go");
    engine.RunFrames(6);
    EXPECT_THAT(journal.entries, ElementsAre("entered@1", "once@1", "exited@2", "entered@7", "exited@8", "entered@13"));
}

// Roll enters itself again in every step; each entry draws the variant.
std::string RollController(const std::string& settings) {
    return R"({"parameters": [{"name": "HeadPlay", "type": "int", "default": -1}, {"name": "Size", "type": "float"}],
      "layers": [{"name": "Base", "defaultState": "Roll", "states": [
        {"name": "Roll", "clip": "roll", "length": 1, "transitions": [{"to": "Roll", "exitTime": 0}],
         "behaviours": [{"type": "IntParameterRandomSetter", "settings": )" +
           settings + R"(}, {"type": "AnimatorEndEvent"}]}]}]})";
}

TEST_F(CharacterBehavioursTest, TheRandomSetterDrawsTheVariantFromTheEnginesGenerator) {
    for (int count : {1, 3}) {
        animator.SetController(test::LoadController(
            RollController(R"({"IntParameterName": "HeadPlay", "StateCount": )" + std::to_string(count) + "}")));
        EXPECT_EQ(animator.GetInteger("HeadPlay"), -1);
        Random::Seed(42);
        std::vector<int> drawn;
        for (int i = 0; i < 60; ++i) {
            engine.Step();
            drawn.push_back(animator.GetInteger("HeadPlay"));
        }
        Random::Seed(42);
        std::vector<int> expected;
        for (int i = 0; i < 60; ++i) expected.push_back(Random::Range(0, count));
        EXPECT_EQ(drawn, expected);
        const std::set<int> seen(drawn.begin(), drawn.end());
        const std::set<int> all = count == 1 ? std::set<int>{0} : std::set<int>{0, 1, 2};
        EXPECT_EQ(seen, all);
    }
}

// A setter without an int parameter or a variant to draw is left out with one error line; the rest
// of the controller loads and runs, so the character never freezes over one bad chooser.
TEST_F(CharacterBehavioursTest, TheRandomSetterNeedsAnIntParameterAndAtLeastOneVariantOrIsLeftOut) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"IntParameterName": "ToePlay", "StateCount": 3})", "IntParameterName \"ToePlay\" is not an int parameter of the controller"},
        {R"({"IntParameterName": "Size", "StateCount": 3})", "IntParameterName \"Size\" is not an int parameter of the controller"},
        {R"({"StateCount": 3})", "IntParameterName \"\" is not an int parameter of the controller"},
        {R"({"IntParameterName": "HeadPlay", "StateCount": 0})", "StateCount must be at least 1, not 0"},
        {R"({"IntParameterName": "HeadPlay", "StateCount": -2})", "StateCount must be at least 1, not -2"},
    };
    for (const auto& [settings, error] : cases) {
        SCOPED_TRACE(settings);
        Log::Capture log;
        auto loaded = AnimatorController::FromJson(RollController(settings), "home");
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        EXPECT_THAT(log.texts(), ElementsAre("controller \"home\": layer \"Base\", state \"Roll\", behaviour 1 "
                                             "(IntParameterRandomSetter): " + error + "; the behaviour is left out"));
        animator.SetController(loaded.value());
        EXPECT_EQ(animator.GetBehaviour<IntParameterRandomSetter>(), nullptr);
        AnimatorEndEvent* end = animator.GetBehaviour<AnimatorEndEvent>();
        ASSERT_NE(end, nullptr) << "the state's other behaviour is there";
        engine.RunFrames(3);
        EXPECT_TRUE(end->inState()) << "the state machine runs";
        EXPECT_EQ(animator.GetInteger("HeadPlay"), -1) << "nothing drawn";
    }
}

// The character's hand touch on two layers, each state mirrored on the car's layer of the same index.
constexpr const char* kHand = R"({"layers": [
    {"name": "Base", "defaultState": "Idle", "states": [
      {"name": "Idle", "clip": "idle", "length": 1},
      {"name": "Hand", "clip": "hand", "length": 2, "behaviours": [{"type": "InstrumentAnimationEvent", "settings": {"AnimationClip": "Drive"}}]}]},
    {"name": "Arms", "defaultState": "Still", "states": [
      {"name": "Still", "clip": "still", "length": 1},
      {"name": "Wave", "clip": "wave", "length": 1, "behaviours": [{"type": "InstrumentAnimationEvent", "settings": {"AnimationClip": "Honk"}}]}]}]})";
constexpr const char* kCar = R"({"layers": [
    {"name": "Body", "defaultState": "Park", "states": [{"name": "Park", "clip": "park", "length": 1}, {"name": "Drive", "clip": "drive", "length": 4}]},
    {"name": "Horn", "defaultState": "Quiet", "states": [{"name": "Quiet", "clip": "quiet", "length": 1}, {"name": "Honk", "clip": "honk", "length": 1}]}]})";

TEST_F(CharacterBehavioursTest, TheInstrumentEventMirrorsTheEnteredStateOnTheOtherAnimator) {
    animator.SetController(test::LoadController(kHand));
    auto& car = scene.CreateObject("Car").AddComponent<Animator>();
    car.SetController(test::LoadController(kCar));
    engine.Step();

    Log::Capture log;
    animator.Play("Hand", 0, 0.5f);  // no other animator: nothing to mirror
    engine.Step();
    EXPECT_EQ(car.GetCurrentAnimatorStateInfo(0).name, "Park");

    InstrumentAnimationEvent::otherAninator = &car;
    animator.Play("Hand", 0, 0.25f);
    animator.Play("Wave", 1, 0.75f);
    engine.Step();  // the car steps after the character, in the same frame
    auto body = car.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(body.name, "Drive");
    EXPECT_EQ(body.normalizedTime, 0.25f);
    auto horn = car.GetCurrentAnimatorStateInfo(1);
    EXPECT_EQ(horn.name, "Honk");
    EXPECT_EQ(horn.normalizedTime, 0.75f);
    EXPECT_THAT(log.texts(), IsEmpty());

    // The reference is weak: a destroyed car is no longer driven.
    engine.Destroy(car.gameObject());
    engine.Step();
    EXPECT_FALSE(InstrumentAnimationEvent::otherAninator);
    animator.Play("Hand");
    engine.Step();
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(CharacterBehavioursTest, TheOtherAnimatorIsProcessStateOfTheSceneInstancesStage) {
    auto& car = scene.CreateObject("Car").AddComponent<Animator>();
    InstrumentAnimationEvent::otherAninator = &car;
    auto entries = ProcessState::Entries();
    EXPECT_NE(std::find(entries.begin(), entries.end(), "InstrumentAnimationEvent.otherAninator"), entries.end());
    ProcessState::ResetAll();
    EXPECT_FALSE(InstrumentAnimationEvent::otherAninator);
}

}  // namespace
}  // namespace tuvik
