// The controller assets of the play modes, run by real animators: what the character controller
// relies on (the end events, the mirrored prop, the parameter names) holds for each of them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SoundManager/SoundStateMachine.h"
#include "character/AnimatorEndEvent.h"
#include "character/CharacterBehaviours.h"
#include "character/InstrumentAnimationEvent.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorTesting.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

constexpr double kFrame = 0.04;  // 25 fps

// The end event's notifications and the base layer's states, with their times.
class Observer : public Component {
public:
    std::vector<double> entered, exited;
    std::vector<std::string> states;
    void Entered() { entered.push_back(time().time); }
    void Exited() { exited.push_back(time().time); }
    void State(const AnimatorStateEvent& e) {
        if (e.layer == 0) states.emplace_back(e.state);
    }
    void Watch(Animator& animator) {
        AnimatorEndEvent* end = animator.GetBehaviour<AnimatorEndEvent>();
        ASSERT_NE(end, nullptr);
        end->EnterAnimation.AddListener(this, &Observer::Entered);
        end->ExitAnimationEnded.AddListener(this, &Observer::Exited);
        animator.StateEntered.AddListener(this, &Observer::State);
    }
};

class ModeControllersTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterCharacterBehaviours();
        SoundManager::RegisterSoundBehaviours();
    }
    std::string StateOf(Animator& animator) { return std::string(animator.GetCurrentAnimatorStateInfo(0).name); }
    // Steps until `animator` is in `state`, at most `seconds`; whether it got there.
    bool RunInto(Animator& animator, const std::string& state, double seconds = 5) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame) && StateOf(animator) != state; ++i) engine.Step();
        return StateOf(animator) == state;
    }
    Observer& observer = scene.CreateObject("Observer").AddComponent<Observer>();
};

// Picked up, played, put down and taken again, with the prop's animator stepping after his and
// before it: the prop follows every state, the put-down's end is announced once, and no "Exit" is
// left over on the prop to put the next pick-up straight down.
TEST_F(ModeControllersTest, InstrumentsArePickedUpPlayedAndPutDownWithTheirProps) {
    for (const char* instrument : {"piano", "trumpet", "cymbals", "guitar", "drum"})
        for (bool propFirst : {false, true}) {
            SCOPED_TRACE(std::string(instrument) + (propFirst ? ", the prop stepping first" : ""));
            GameObject* propObject = propFirst ? &scene.CreateObject("Prop") : nullptr;
            GameObject& tuvikObject = scene.CreateObject("Tuvik");
            Animator& tuvik = tuvikObject.AddComponent<Animator>();
            if (!propFirst) propObject = &scene.CreateObject("Prop");
            Animator& prop = propObject->AddComponent<Animator>();
            prop.SetController(test::LoadControllerAsset(std::string(instrument) + "-prop"));
            tuvik.SetController(test::LoadControllerAsset(instrument));
            InstrumentAnimationEvent::otherAninator = Ref<Animator>(prop);
            Observer& seen = scene.CreateObject("Observer").AddComponent<Observer>();
            seen.Watch(tuvik);
            engine.Step();
            EXPECT_EQ(StateOf(prop), "Down");
            ASSERT_TRUE(RunInto(tuvik, "Hold"));
            engine.Step();
            EXPECT_EQ(StateOf(prop), "Hold");

            for (int play = 0; play < 3; ++play) {
                tuvik.SetInteger("Play", play);
                tuvik.SetTrigger("launchPlay");
                engine.RunFrames(2);
                const std::string gesture = "Play" + std::to_string(play);
                EXPECT_EQ(StateOf(tuvik), gesture);
                EXPECT_EQ(StateOf(prop), gesture);
                ASSERT_TRUE(RunInto(tuvik, "Hold", 2));
                engine.Step();
                EXPECT_EQ(StateOf(prop), "Hold");
            }
            // Dropped in the middle of a gesture: the gesture ends, then the put-down.
            tuvik.SetTrigger("launchPlay");
            engine.RunFrames(3);
            tuvik.SetTrigger("Exit");
            prop.SetTrigger("Exit");
            ASSERT_TRUE(RunInto(tuvik, "PutDown", 2));
            const double down = engine.time().time, length = tuvik.GetCurrentAnimatorStateInfo(0).length;
            engine.Step();
            EXPECT_EQ(StateOf(prop), "PutDown");
            EXPECT_TRUE(seen.exited.empty());
            ASSERT_TRUE(RunInto(tuvik, "Done", 3));
            engine.RunFrames(25);
            ASSERT_EQ(seen.exited.size(), 1u);
            EXPECT_NEAR(seen.exited[0] - down, length, 1e-6);
            EXPECT_EQ(StateOf(prop), "Down");
            EXPECT_FALSE(prop.GetBool("Exit"));
            EXPECT_THAT(seen.states, ElementsAre("Entry", "PickUp", "Hold", "Play0", "Hold", "Play1", "Hold", "Play2",
                                                 "Hold", "Play2", "PutDown", "Done"));
            EXPECT_THAT(seen.entered, ElementsAre(down));

            // Taken again, the prop is held and stays held.
            tuvik.SetController(test::LoadControllerAsset(instrument));
            ASSERT_TRUE(RunInto(tuvik, "Hold"));
            engine.RunFrames(25);
            EXPECT_EQ(StateOf(prop), "Hold");
            InstrumentAnimationEvent::otherAninator.reset();
            tuvikObject.SetActive(false);
            propObject->SetActive(false);
        }
}

const std::vector<std::string> kAnimals{"Dog", "Cat", "Cow", "Pig", "Sheep", "Horse", "Duck", "Rooster"};

// Each reaction returns to idle raising the end event's EnterAnimation once, and nothing else does
// in play: not the way in, not an idle fidget cut short by an imitation.
TEST_F(ModeControllersTest, EveryAnimalAndReactionIsAnnouncedOnceBackInIdle) {
    Animator& tuvik = scene.CreateObject("Tuvik").AddComponent<Animator>();
    struct Case {
        std::function<void()> ask;
        std::string state;
    };
    std::vector<Case> cases;
    for (int i = 0; i < static_cast<int>(kAnimals.size()); ++i)
        cases.push_back({[&tuvik, i] {
                             tuvik.SetInteger("AnimalIdx", i);
                             tuvik.SetTrigger("PlayAnimal");
                         },
                         kAnimals[static_cast<std::size_t>(i)]});
    cases.push_back({[&] { tuvik.SetTrigger("Yes"); }, "Yes"});
    cases.push_back({[&] { tuvik.SetTrigger("No"); }, "No"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        tuvik.SetController(test::LoadControllerAsset("animals"));
        Observer& seen = scene.CreateObject("Observer").AddComponent<Observer>();
        seen.Watch(tuvik);
        // Asked for at once, as the game may: the way in does not pass through idle first.
        c.ask();
        engine.RunFrames(2);
        EXPECT_EQ(StateOf(tuvik), c.state);
        ASSERT_TRUE(RunInto(tuvik, "Idle", 4));
        engine.RunFrames(25 * 3);
        EXPECT_EQ(seen.entered.size(), 1u);
        EXPECT_THAT(seen.states, ElementsAre("Entry", c.state, "Idle"));

        // From idle, and cutting a fidget short.
        tuvik.SetTrigger("inactivityPlay");
        engine.RunFrames(10);
        EXPECT_EQ(StateOf(tuvik), "Fidget");
        c.ask();
        engine.Step();
        EXPECT_EQ(StateOf(tuvik), c.state);
        ASSERT_TRUE(RunInto(tuvik, "Idle", 4));
        EXPECT_EQ(seen.entered.size(), 2u);
    }
}

TEST_F(ModeControllersTest, AnUnknownAnimalReturnsToIdleAtOnce) {
    Animator& tuvik = scene.CreateObject("Tuvik").AddComponent<Animator>();
    tuvik.SetController(test::LoadControllerAsset("animals"));
    observer.Watch(tuvik);
    ASSERT_TRUE(RunInto(tuvik, "Idle"));
    tuvik.SetInteger("AnimalIdx", 8);
    tuvik.SetTrigger("PlayAnimal");
    engine.RunFrames(2);
    // Announced as over, so that the game goes on, and the trigger is not left to fire later.
    EXPECT_EQ(observer.entered.size(), 2u);
    EXPECT_FALSE(tuvik.GetBool("PlayAnimal"));
    EXPECT_EQ(StateOf(tuvik), "Idle");
}

// "Dance" picks the dance at once whenever it changes; each loops until then.
TEST_F(ModeControllersTest, TheDanceFollowsItsParameter) {
    Animator& tuvik = scene.CreateObject("Tuvik").AddComponent<Animator>();
    tuvik.SetController(test::LoadControllerAsset("dances"));
    tuvik.StateEntered.AddListener(&observer, &Observer::State);
    engine.RunFrames(2);
    EXPECT_EQ(StateOf(tuvik), "Dance0");
    for (int dance : {2, 3, 1, 0}) {
        tuvik.SetInteger("Dance", dance);
        engine.Step();
        EXPECT_EQ(StateOf(tuvik), "Dance" + std::to_string(dance));
        engine.RunFrames(25 * 9);  // two rounds and more
        EXPECT_TRUE(tuvik.GetCurrentAnimatorStateInfo(0).loop);
    }
    EXPECT_THAT(observer.states, ElementsAreArray({"Entry", "Dance0", "Dance2", "Dance3", "Dance1", "Dance0"}));
}

}  // namespace
}  // namespace tuvik
