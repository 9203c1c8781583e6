/*
 * Loads small state machines from JSON into an Animator, advances an engine frame by frame and
 * compares the callbacks that arrive with an expected list. Behaviours named in the JSON write
 * lines such as "idle enter Idle@1" to the running test's journal, reached through a
 * namespace-level pointer that the fixture sets before the test body runs. The frame number at the
 * end of a line pins down when a callback came, and the order of the lines pins down the order
 * within a frame. Parameters, Play requests and controller swaps are made between steps or from
 * inside callbacks, and their effect is read from the current state or the journal after the next
 * step.
 */
#include "platform/anim/Animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/anim/AnimatorSystem.h"
#include "platform/anim/AnimatorTesting.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Behaviours are created from their type name in the JSON, so no test can hand them a journal
// directly. Inside the fixture the plain name `journal` means its member object, which is why the
// tests write `journal.entries` and the behaviours `journal->Add`.
test::Journal* journal = nullptr;  // the running test's
std::shared_ptr<const AnimatorController> swapTo;  // what Swapper assigns

// The suffix is the frame count at the moment of the call, so a callback that comes one step early
// or late changes the text and fails the comparison.
std::string Frame(const Animator& a) { return "@" + std::to_string(a.time().frameCount); }

// Writes "<tag> enter|update|exit <state>@<frame>" for each callback.
class Rec : public StateMachineBehaviour {
public:
    std::string tag;
    // Connects the JSON "settings" to the member: {"tag": "idle"} makes this instance's lines
    // start with "idle".
    void Fields(FieldVisitor& v) override { v("tag", tag); }
    void OnStateEnter(Animator& a, const AnimatorStateInfo& i, int) override { Note(a, "enter", i); }
    void OnStateUpdate(Animator& a, const AnimatorStateInfo& i, int) override { Note(a, "update", i); }
    void OnStateExit(Animator& a, const AnimatorStateInfo& i, int) override { Note(a, "exit", i); }

private:
    // With tag "idle" in state Idle during frame 1 this gives "idle enter Idle@1". The layer index
    // is not written, so layers whose states share a name are told apart by their tags alone.
    void Note(Animator& a, const char* what, const AnimatorStateInfo& i) {
        journal->Add(tag + " " + what + " " + i.name + Frame(a));
    }
};

// Throws on entry and on update but does not override OnStateExit, so leaving its state adds no
// further error.
class Thrower : public StateMachineBehaviour {
public:
    void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { throw std::runtime_error("boom"); }
    void OnStateUpdate(Animator&, const AnimatorStateInfo&, int) override { throw std::runtime_error("boom"); }
};

// Assigns `swapTo` on entering its state, then goes on using itself.
class Swapper : public StateMachineBehaviour {
public:
    std::string tag;
    void Fields(FieldVisitor& v) override { v("tag", tag); }
    void OnStateEnter(Animator& a, const AnimatorStateInfo& i, int) override {
        // The call comes from a behaviour of the controller being replaced. Both `this` and `i`
        // belong to the old assignment and are used again below, so SetController must not destroy
        // that assignment before the callback returns.
        a.SetController(swapTo);
        tag += " swapped";  // the old assignment's instance must still be alive here
        journal->Add(tag + " in " + i.name + Frame(a));
    }
};

// Gives a test one object "o" carrying one Animator. The animator has no controller until the test
// assigns one, usually through AnimatorWith.
class AnimatorTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // These strings are the "type" values in the controllers' JSON. They are registered here,
        // before the test body loads a controller that uses them.
        BehaviourRegistry::Register<Rec>("Rec");
        BehaviourRegistry::Register<Thrower>("Thrower");
        BehaviourRegistry::Register<Swapper>("Swapper");
        ::tuvik::journal = &journal;
    }
    void TearDown() override {
        // `swapTo` has static storage, so without the reset its controller would live on into the
        // next test.
        swapTo.reset();
        EngineTest::TearDown();
    }
    // Replaces the controller on the same animator. The frame count and the journal run on, so
    // after a second call in one test the expected frame numbers continue from the first part. If
    // the JSON does not load, LoadController records a test failure and the animator is given a
    // null controller.
    Animator& AnimatorWith(std::string_view json) {
        animator.SetController(test::LoadController(json));
        return animator;
    }
    std::string State(int layer = 0) const { return animator.GetCurrentAnimatorStateInfo(layer).name; }

    // Declared before `animator`, whose initializer uses it; members are initialized in
    // declaration order.
    GameObject& object = scene.CreateObject("o");
    Animator& animator = object.AddComponent<Animator>();
};

// Idle loops (1 s); the trigger Go leads to Jump (0.2 s), which goes back at its end.
constexpr const char* kIdleJump = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "N", "type": "int", "default": 7}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "clip": "idle", "length": 1, "loop": true, "behaviours": [{"type": "Rec", "settings": {"tag": "idle"}}],
     "transitions": [{"to": "Jump", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
    {"name": "Jump", "clip": "jump", "length": 0.2, "behaviours": [{"type": "Rec", "settings": {"tag": "jump"}}],
     "transitions": [{"to": "Idle", "exitTime": 1}]}]}]})";

// The step that enters a state does not update it as well: three frames give one enter and two
// updates.
TEST_F(AnimatorTest, TheDefaultStateIsEnteredInTheNextStepThenUpdatedInEveryLaterStep) {
    AnimatorWith(kIdleJump);
    EXPECT_EQ(State(), "Idle");  // current at once, entered at the step
    EXPECT_THAT(journal.entries, IsEmpty());
    engine.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("idle enter Idle@1", "idle update Idle@2", "idle update Idle@3"));
}

TEST_F(AnimatorTest, ATransitionExitsTheOldStateAndEntersTheNewInTheSameStep) {
    AnimatorWith(kIdleJump);
    engine.Step();
    animator.SetTrigger("Go");
    // Runs frames 2 to 8. In a step that takes a transition the old state gets its exit in place
    // of an update, and the new state gets its enter but no update until the next step.
    engine.RunFrames(7);
    // Jump: 0.2 s is five steps of 0.04 s; its exit time 1 is reached in the fifth step after entry.
    EXPECT_THAT(journal.entries,
                ElementsAre("idle enter Idle@1", "idle exit Idle@2", "jump enter Jump@2", "jump update Jump@3",
                            "jump update Jump@4", "jump update Jump@5", "jump update Jump@6", "jump exit Jump@7",
                            "idle enter Idle@7", "idle update Idle@8"));
    EXPECT_FALSE(animator.GetBool("Go"));  // taken, so consumed
}

// Sets the trigger from Update, from a delayed call or from a routine in frame 3.
class Poker : public Component {
public:
    enum class From { Update, DelayedCall, Routine };
    // Keeps a reference to the animator, which therefore has to outlive this component.
    Poker(Animator& target, From from) : target_(target), from_(from) {}
    void Poke() { target_.SetTrigger("Go"); }

protected:
    // Registers the name that Invoke uses in Start, so it has to be done by then.
    void Awake() override { RegisterInvokable("Poke", &Poker::Poke); }
    void Start() override {
        // 0.08 s is two steps of 0.04 s, so a call requested in frame 1 comes due in frame 3.
        if (from_ == From::DelayedCall) Invoke("Poke", 0.08f);
        if (from_ == From::Routine) StartRoutine(Later());
    }
    void Update() override {
        if (from_ == From::Update && time().frameCount == 3) Poke();
    }

private:
    // Started in frame 1, it sleeps through two frame changes and pokes in frame 3, the same frame
    // as the other two ways.
    Routine Later() {
        co_await NextFrame{};
        co_await NextFrame{};
        Poke();
    }
    Animator& target_;
    From from_;
};

// The same journal is expected from all three ways, which fixes the order inside a frame: the
// animators step after updates, delayed calls and routines have run. A step placed before one of
// them would see its trigger a frame later, and Jump would be entered at 4.
TEST_F(AnimatorTest, ATriggerSetInUpdateADelayedCallOrARoutineIsSeenInThatFramesStep) {
    for (auto from : {Poker::From::Update, Poker::From::DelayedCall, Poker::From::Routine}) {
        // A new engine on each pass starts counting frames from 1 again, so one expected list
        // serves all three. The journal is still the fixture's, hence the clear before running.
        Engine e;
        auto& o = e.CreateScene("s").CreateObject("o");
        auto& a = o.AddComponent<Animator>();
        a.SetController(test::LoadController(kIdleJump));
        // Added after the animator on the same object, so the result cannot depend on the
        // component that sets the trigger coming first.
        o.AddComponent<Poker>(a, from);
        journal.entries.clear();
        e.RunFrames(3);
        EXPECT_THAT(journal.entries, ElementsAre("idle enter Idle@1", "idle update Idle@2", "idle exit Idle@3", "jump enter Jump@3"))
            << static_cast<int>(from);
    }
}

TEST_F(AnimatorTest, ATriggerStaysSetUntilATransitionThatTestsItIsTakenOrItIsReset) {
    AnimatorWith(kIdleJump);
    animator.SetTrigger("Go");
    engine.RunFrames(2);  // entry, then Idle -> Jump
    ASSERT_EQ(State(), "Jump");
    animator.SetTrigger("Go");  // Jump's transition does not test it
    // Frames 3 to 6 are four of Jump's five steps. The trigger just set stays pending because the
    // transition out of Jump has only an exit time.
    engine.RunFrames(4);
    EXPECT_TRUE(animator.GetBool("Go"));
    engine.Step();  // Jump -> Idle at its end
    EXPECT_EQ(State(), "Idle");
    EXPECT_TRUE(animator.GetBool("Go"));
    // Idle tests the trigger, so the one left pending since frame 2 is used now, without a new
    // SetTrigger.
    engine.Step();
    EXPECT_EQ(State(), "Jump");
    EXPECT_FALSE(animator.GetBool("Go"));

    // All five steps of Jump, ending back in Idle with the trigger already used up.
    engine.RunFrames(5);
    ASSERT_EQ(State(), "Idle");
    animator.SetTrigger("Go");
    // Set and reset between two steps, the trigger is not seen by a step at all, so three more
    // frames leave Idle in place.
    animator.ResetTrigger("Go");
    engine.RunFrames(3);
    EXPECT_EQ(State(), "Idle");
}

// A, B, C: A -> B on Go, B -> C on Next, from any state -> C on Any.
constexpr const char* kChain = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Next", "type": "trigger"}, {"name": "Any", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "A", "states": [
    {"name": "A", "clip": "a", "length": 1, "transitions": [{"to": "B", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
    {"name": "B", "clip": "b", "length": 1, "transitions": [{"to": "C", "conditions": [{"parameter": "Next", "mode": "If"}]}]},
    {"name": "C", "clip": "c", "length": 1}],
    "anyState": [{"to": "C", "conditions": [{"parameter": "Any", "mode": "If"}]}]}]})";

TEST_F(AnimatorTest, AtMostOneTransitionPerStepAndAnyStateTransitionsComeFirst) {
    AnimatorWith(kChain);
    engine.Step();
    // Both triggers are pending at once, yet A to B to C takes two steps: the transition out of B
    // is not looked at in the step that enters B.
    animator.SetTrigger("Go");
    animator.SetTrigger("Next");
    engine.Step();
    EXPECT_EQ(State(), "B");
    engine.Step();
    EXPECT_EQ(State(), "C");

    AnimatorWith(kChain);
    engine.Step();
    animator.SetTrigger("Go");
    // Both transitions out of A hold now. The any-state one is taken, and only the trigger it
    // tested is consumed.
    animator.SetTrigger("Any");
    engine.Step();
    EXPECT_EQ(State(), "C");
    EXPECT_TRUE(animator.GetBool("Go"));  // tested only by the transition not taken
    EXPECT_FALSE(animator.GetBool("Any"));
}

// One row of the condition table. `type` and `condition` are pasted into the controller's JSON,
// `set` gives P its value after the state is entered, and `taken` is the outcome while the second
// condition holds.
struct ConditionCase {
    const char* type;       // of parameter P
    const char* condition;  // mode and threshold
    std::function<void(Animator&)> set;
    bool taken;
};

TEST_F(AnimatorTest, ATransitionIsTakenWhenAllItsConditionsHold) {
    // Each helper returns a setter that holds its value by copy, so it can be stored in the table
    // and called later on whichever animator is under test.
    auto i = [](int v) { return [v](Animator& a) { a.SetInteger("P", v); }; };
    auto f = [](float v) { return [v](Animator& a) { a.SetFloat("P", v); }; };
    auto b = [](bool v) { return [v](Animator& a) { a.SetBool("P", v); }; };
    // A trigger has no "set to false" here: trigger(false) does nothing and leaves P as it was
    // after the assignment, unset.
    auto trigger = [](bool set) { return [set](Animator& a) { if (set) a.SetTrigger("P"); }; };
    // The rows with a value equal to the threshold show that Greater and Less are strict: with
    // threshold 2, the value 3 is greater but 2 is neither greater nor less.
    const ConditionCase cases[] = {
        {"int", R"("mode": "Greater", "threshold": 2)", i(3), true},
        {"int", R"("mode": "Greater", "threshold": 2)", i(2), false},
        {"int", R"("mode": "Less", "threshold": 2)", i(1), true},
        {"int", R"("mode": "Less", "threshold": 2)", i(2), false},
        {"int", R"("mode": "Equals", "threshold": -2)", i(-2), true},
        {"int", R"("mode": "Equals", "threshold": 2)", i(3), false},
        {"int", R"("mode": "NotEqual", "threshold": 2)", i(3), true},
        {"int", R"("mode": "NotEqual", "threshold": 2)", i(2), false},
        {"float", R"("mode": "Greater", "threshold": 0.5)", f(0.75f), true},
        {"float", R"("mode": "Greater", "threshold": 0.5)", f(0.5f), false},
        {"float", R"("mode": "Less", "threshold": 0.5)", f(0.25f), true},
        {"float", R"("mode": "Less", "threshold": 0.5)", f(0.5f), false},
        {"float", R"("mode": "Equals", "threshold": 0.5)", f(0.5f), true},
        {"float", R"("mode": "NotEqual", "threshold": 0.5)", f(0.5f), false},
        {"bool", R"("mode": "If")", b(true), true},
        {"bool", R"("mode": "If")", b(false), false},
        {"bool", R"("mode": "IfNot")", b(false), true},
        {"bool", R"("mode": "IfNot")", b(true), false},
        {"trigger", R"("mode": "If")", trigger(true), true},
        {"trigger", R"("mode": "If")", trigger(false), false},
        {"trigger", R"("mode": "IfNot")", trigger(false), true},
    };
    for (const auto& c : cases) {
        // The second condition holds for every case but the ones with Block set.
        const std::string json = std::string(R"({"parameters": [{"name": "P", "type": ")") + c.type +
                                 R"("}, {"name": "Block", "type": "bool"}], "layers": [{"name": "L", "defaultState": "S", "states": [
            {"name": "S", "clip": "s", "length": 1, "transitions": [{"to": "T", "conditions": [{"parameter": "P", )" +
                                 c.condition + R"(}, {"parameter": "Block", "mode": "IfNot"}]}]},
            {"name": "T", "clip": "t", "length": 1}]}]})";
        // Runs the row twice. With Block false the result is that of the row's own condition; with
        // Block true the IfNot on Block fails, so the transition must stay untaken even where P's
        // condition holds.
        for (bool block : {false, true}) {
            AnimatorWith(json);
            // Enters S first. Transitions are not tested in the step that enters a state, so
            // without this the single step below could not reach T.
            engine.Step();
            c.set(animator);
            animator.SetBool("Block", block);
            engine.Step();
            EXPECT_EQ(State(), c.taken && !block ? "T" : "S") << c.type << " " << c.condition << " block " << block;
        }
    }
}

TEST_F(AnimatorTest, ATransitionWithAnExitTimeWaitsForItAndForItsConditions) {
    // 0.4 s at speed 2: 0.2 of normalized time per step; exit time 0.5 is passed in the third step.
    const char* json = R"({"parameters": [{"name": "Ok", "type": "bool"}], "layers": [{"name": "L", "defaultState": "S", "states": [
        {"name": "S", "clip": "s", "length": 0.4, "speed": 2, "loop": true,
         "transitions": [{"to": "T", "exitTime": 0.5, "conditions": [{"parameter": "Ok", "mode": "If"}]}]},
        {"name": "T", "clip": "t", "length": 1}]}]})";
    AnimatorWith(json);
    animator.SetBool("Ok", true);
    // The first step enters S at 0, the next two bring it to 0.2 and 0.4, both short of 0.5. The
    // fourth reaches 0.6 and takes the transition, whose condition has held all along.
    engine.RunFrames(3);
    EXPECT_EQ(State(), "S");
    engine.Step();
    EXPECT_EQ(State(), "T");

    AnimatorWith(json);
    // Nine steps after entry the normalized time is about 1.8, well past 0.5 and into the second
    // loop.
    engine.RunFrames(10);
    EXPECT_EQ(State(), "S");  // past the exit time, but the condition does not hold
    animator.SetBool("Ok", true);
    // The transition is taken as soon as the condition holds. Going from about 1.8 to 2.0 does not
    // cross the middle of a loop, so having passed the exit time once is enough.
    engine.Step();
    EXPECT_EQ(State(), "T");
}

TEST_F(AnimatorTest, NormalizedTimeIsTimeOverLengthOverSpeedAndKeepsGrowing) {
    AnimatorWith(R"({"layers": [{"name": "L", "defaultState": "S", "states": [
        {"name": "S", "clip": "spin", "length": 0.8, "speed": 2, "loop": true}]}]})");
    engine.Step();  // entered at 0
    auto info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(info.name, "S");
    EXPECT_EQ(info.clip, "spin");
    EXPECT_EQ(info.length, 0.8f);
    EXPECT_EQ(info.speed, 2.0f);
    EXPECT_TRUE(info.loop);
    EXPECT_EQ(info.normalizedTime, 0.0f);
    // 25 steps of 0.04 s make 1 s; 1 * 2 / 0.8 is 2.5. The state loops, yet the value is not
    // wrapped back below 1.
    engine.RunFrames(25);  // one second at speed 2 over 0.8 s
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 2.5f, 1e-5f);
    // At half speed ten steps count as 0.2 s, which adds 0.2 * 2 / 0.8 = 0.5 and gives 3.0. With a
    // time scale of 0 the frames still run but the value stays there.
    engine.SetTimeScale(0.5f);
    engine.RunFrames(10);
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 3.0f, 1e-5f);
    engine.SetTimeScale(0);
    engine.RunFrames(10);
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 3.0f, 1e-5f);
}

TEST_F(AnimatorTest, ADisabledAnimatorOrOneOnAnInactiveObjectDoesNotAdvance) {
    AnimatorWith(kIdleJump);
    engine.Step();
    animator.SetEnabled(false);
    // Parameters can be set while the animator is disabled. The trigger is kept through both
    // pauses and acted on in the first step after them.
    animator.SetTrigger("Go");
    engine.RunFrames(3);
    object.SetActive(true);
    animator.SetEnabled(true);
    // Trades one reason for standing still for the other: the component is enabled again but its
    // object is inactive. No step runs in between.
    object.SetActive(false);
    engine.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("idle enter Idle@1"));
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    object.SetActive(true);
    // Frames are counted while the animator stands still: 1 + 3 + 3 + 1 makes this frame 8. The
    // state is not entered a second time; it goes straight on to the pending transition.
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("idle enter Idle@1", "idle exit Idle@8", "jump enter Jump@8"));
}

// Parameters N (int) and Go (trigger) again, with other defaults; a second layer with its own state.
constexpr const char* kOther = R"({
  "parameters": [{"name": "N", "type": "int", "default": 3}, {"name": "Go", "type": "trigger"}],
  "layers": [{"name": "Base", "defaultState": "Rest", "states": [
    {"name": "Rest", "clip": "rest", "length": 1, "behaviours": [{"type": "Rec", "settings": {"tag": "rest"}}],
     "transitions": [{"to": "Run", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
    {"name": "Run", "clip": "run", "length": 1, "behaviours": [{"type": "Rec", "settings": {"tag": "run"}}]}]},
   {"name": "Face", "defaultState": "Smile", "states": [
    {"name": "Smile", "clip": "smile", "length": 1, "behaviours": [{"type": "Rec", "settings": {"tag": "smile"}}]}]}]})";

TEST_F(AnimatorTest, AssigningAControllerIsSynchronousAndFresh) {
    AnimatorWith(kIdleJump);
    engine.Step();
    animator.SetInteger("N", 12);
    // Changes the live instance, not the controller, so that the check after the swap can tell a
    // new instance from a reused one.
    animator.GetBehaviour<Rec>()->tag = "changed";

    auto other = test::LoadController(kOther);
    animator.SetController(other);
    EXPECT_EQ(animator.controller(), other);
    EXPECT_EQ(animator.GetInteger("N"), 3);  // the new defaults at once
    animator.SetTrigger("Go");               // survives until the step after the entry
    // Rest's behaviour is there before any step has entered Rest: an assignment creates the
    // instances at once, and only the callbacks wait.
    ASSERT_NE(animator.GetBehaviour<Rec>(), nullptr);
    EXPECT_EQ(animator.GetBehaviour<Rec>()->tag, "rest");
    EXPECT_EQ(State(), "Rest");
    EXPECT_EQ(State(1), "Smile");
    // Frame 2 enters the default state of both layers, and frame 3 takes the pending Go in the
    // first. The second layer has no transition and simply updates.
    engine.RunFrames(2);
    // No exit for Idle; the layers enter their defaults in order.
    EXPECT_THAT(journal.entries, ElementsAre("idle enter Idle@1", "rest enter Rest@2", "smile enter Smile@2",
                                             "rest exit Rest@3", "run enter Run@3", "smile update Smile@3"));

    // The same controller again is a fresh assignment too.
    animator.GetBehaviour<Rec>()->tag = "changed";
    // Passing the controller that is already assigned must not be skipped as no change: the edited
    // tag and the state Run are both gone afterwards.
    animator.SetController(other);
    EXPECT_EQ(animator.GetBehaviour<Rec>()->tag, "rest");
    EXPECT_EQ(State(), "Rest");

    // Without a controller the queries give empty answers: no behaviour, no layers and a state
    // with an empty name.
    animator.SetController(nullptr);
    EXPECT_EQ(animator.GetBehaviour<Rec>(), nullptr);
    EXPECT_EQ(animator.layerCount(), 0);
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "");
    // Nothing is checked after this; a step without a controller just has to get through.
    engine.Step();
}

TEST_F(AnimatorTest, AssigningAControllerFromACallbackDropsTheRestOfTheOldStep) {
    // Has to be set before the first step, because Swapper reads it on entering its state.
    swapTo = test::LoadController(kOther);
    AnimatorWith(R"({"layers": [
        {"name": "A", "defaultState": "S", "states": [{"name": "S", "clip": "s", "length": 1, "behaviours": [
            {"type": "Swapper", "settings": {"tag": "swapper"}}, {"type": "Rec", "settings": {"tag": "after"}}]}]},
        {"name": "B", "defaultState": "S", "states": [{"name": "S", "clip": "s", "length": 1, "behaviours": [
            {"type": "Rec", "settings": {"tag": "layer B"}}]}]}]})");
    // Frame 1 enters S in the first layer and Swapper replaces the controller there. The Rec next
    // to it and the whole second layer belong to the old controller and get no callback. The new
    // default states are entered in frame 2, not in the rest of frame 1.
    engine.RunFrames(2);
    EXPECT_EQ(animator.controller(), swapTo);
    EXPECT_THAT(journal.entries, ElementsAre("swapper swapped in S@1", "rest enter Rest@2", "smile enter Smile@2"));
}

// The search covers all states, not just the current one: S2 is the default, but the result comes
// from S1, which is listed first. Behaviours of other types, like the Thrower ahead of it, are
// passed over.
TEST_F(AnimatorTest, GetBehaviourFindsTheFirstInLayerStateAndBehaviourOrder) {
    AnimatorWith(R"({"layers": [
        {"name": "A", "defaultState": "S2", "states": [
            {"name": "S1", "clip": "s", "length": 1, "behaviours": [{"type": "Thrower"}, {"type": "Rec", "settings": {"tag": "1"}}]},
            {"name": "S2", "clip": "s", "length": 1, "behaviours": [{"type": "Rec", "settings": {"tag": "2"}}, {"type": "Rec", "settings": {"tag": "3"}}]}]},
        {"name": "B", "defaultState": "S", "states": [{"name": "S", "clip": "s", "length": 1, "behaviours": [
            {"type": "Rec", "settings": {"tag": "4"}}]}]}]})");
    ASSERT_NE(animator.GetBehaviour<Rec>(), nullptr);
    EXPECT_EQ(animator.GetBehaviour<Rec>()->tag, "1");
    std::vector<std::string> tags;
    for (Rec* r : animator.GetBehaviours<Rec>()) tags.push_back(r->tag);
    EXPECT_THAT(tags, ElementsAre("1", "2", "3", "4"));
    EXPECT_EQ(animator.GetBehaviours<Thrower>().size(), 1u);
    EXPECT_EQ(animator.GetBehaviour<Swapper>(), nullptr);
}

TEST_F(AnimatorTest, PlayGoesStraightToTheStateAtTheNextStep) {
    AnimatorWith(kIdleJump);
    engine.RunFrames(2);
    // Only a request: the current state stays Idle until the step in frame 3, which exits Idle
    // without needing a transition.
    animator.Play("Jump", 0, 0.5f);
    EXPECT_EQ(State(), "Idle");
    engine.Step();
    EXPECT_EQ(State(), "Jump");
    // The step that enters the state adds no time, so the value is exactly the requested one. The
    // next step adds 0.04 / 0.2 = 0.2.
    EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
    engine.Step();
    EXPECT_NEAR(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.7f, 1e-6f);
    EXPECT_THAT(journal.entries, ElementsAre("idle enter Idle@1", "idle update Idle@2", "idle exit Idle@3",
                                             "jump enter Jump@3", "jump update Jump@4"));

    // Right after an assignment the default state is never entered; the last request wins.
    journal.entries.clear();
    AnimatorWith(kIdleJump);
    animator.Play("Idle", 0, 0.25f);
    // Replaces the request for Idle made just before. Frame 5 then enters Jump alone, with no
    // callback for Idle, neither as the default nor as the first request.
    animator.Play("Jump");
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("jump enter Jump@5"));

    Log::Capture log;
    // Three requests that are refused with one log line each: an unknown state, a layer the
    // controller does not have and a time that is NaN. "test" is the name LoadController gives
    // when the caller passes none.
    animator.Play("Fly");
    animator.Play("Jump", 1);
    animator.Play("Jump", 0, std::nanf(""));
    EXPECT_THAT(log.texts(), ElementsAre("animator on \"o\": controller \"test\" has no state \"Fly\" in layer 0",
                                         "animator on \"o\": controller \"test\" has no state \"Jump\" in layer 1",
                                         "animator on \"o\": Play(\"Jump\") at a normalized time that is not a number"));
    // A refused request leaves nothing pending. Jump gets a plain update here, which with its
    // earlier enter makes two entries.
    engine.Step();
    EXPECT_EQ(journal.entries.size(), 2u);  // Jump goes on: "jump update"
}

TEST_F(AnimatorTest, ABehaviourThatThrowsGivesOneErrorLineAndTheAnimatorGoesOn) {
    Log::Capture log;
    AnimatorWith(R"({"parameters": [{"name": "Go", "type": "trigger"}], "layers": [{"name": "L", "defaultState": "S", "states": [
        {"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Thrower"}, {"type": "Rec", "settings": {"tag": "s"}}],
         "transitions": [{"to": "T", "conditions": [{"parameter": "Go", "mode": "If"}]}]},
        {"name": "T", "clip": "t", "length": 1, "behaviours": [{"type": "Rec", "settings": {"tag": "t"}}]}]}]})");
    // Thrower comes first in S and throws on the enter and on the update. The Rec after it must
    // still get both callbacks, so one behaviour's exception may not end the round.
    engine.RunFrames(2);
    animator.SetTrigger("Go");
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("s enter S@1", "s update S@2", "s exit S@3", "t enter T@3"));
    EXPECT_THAT(log.texts(), ElementsAre("OnStateEnter of Thrower in state \"S\" on \"o\" failed: boom",
                                         "OnStateUpdate of Thrower in state \"S\" on \"o\" failed: boom"));
}

// Writes what the animator announces.
class Observer : public Component {
public:
    // The value is a variant, printed by std::to_string for whichever type it holds: a set trigger
    // or a true bool gives "1", the float 0.5 gives "0.500000". The event type is written as its
    // number, so reordering that enum changes the expected text.
    void Parameter(const AnimatorParameterEvent& e) {
        std::string value = std::visit([](auto v) { return std::to_string(v); }, e.value);
        journal->Add("set " + std::string(e.name) + "=" + value + " type " + std::to_string(static_cast<int>(e.type)));
    }
    void Entered(const AnimatorStateEvent& e) {
        journal->Add("entered layer " + std::to_string(e.layer) + " " + std::string(e.state) + " of " + e.animator.gameObject().name());
    }
};

TEST_F(AnimatorTest, ObserversSeeEveryParameterSetAndEveryStateEntered) {
    auto& observer = scene.CreateObject("observer").AddComponent<Observer>();
    // Listeners are attached before the controller is assigned. The journal starts with the first
    // setter call, so giving parameters their defaults on assignment is not announced.
    animator.ParameterSet.AddListener(&observer, &Observer::Parameter);
    animator.StateEntered.AddListener(&observer, &Observer::Entered);
    AnimatorWith(R"({"parameters": [{"name": "Go", "type": "trigger"}, {"name": "B", "type": "bool"},
                                    {"name": "N", "type": "int"}, {"name": "F", "type": "float"}],
        "layers": [{"name": "L", "defaultState": "S", "states": [
            {"name": "S", "clip": "s", "length": 1, "behaviours": [{"type": "Rec", "settings": {"tag": "s"}}]}]}]})");
    Log::Capture log;
    animator.SetTrigger("Go");
    animator.ResetTrigger("Go");
    animator.SetBool("B", true);
    animator.SetInteger("N", -4);
    animator.SetFloat("F", 0.5f);
    // Names the controller lacks, and setters of another type, change nothing and say nothing.
    animator.SetTrigger("Nope");
    // Go is a trigger, so SetBool does not touch it, although GetBool can read triggers as well as
    // bools.
    animator.SetBool("Go", true);
    animator.SetInteger("F", 1);
    animator.SetFloat("N", 1);
    EXPECT_FALSE(animator.GetBool("Nope"));
    EXPECT_FALSE(animator.GetBool("Go"));
    // F holds 0.5 at this point: reading it as an integer gives 0 because the type differs, not
    // because the value is rounded.
    EXPECT_EQ(animator.GetInteger("F"), 0);
    EXPECT_EQ(animator.GetFloat("F"), 0.5f);
    EXPECT_EQ(animator.GetInteger("N"), -4);
    engine.Step();
    // The state event comes before the OnStateEnter of the state's behaviours. The ignored setter
    // calls have left no lines.
    EXPECT_THAT(journal.entries, ElementsAre("set Go=1 type 0", "set Go=0 type 0", "set B=1 type 1", "set N=-4 type 2",
                                             "set F=0.500000 type 3", "entered layer 0 S of o", "s enter S@1"));
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(AnimatorTest, TheSystemStepsEveryLiveAnimatorOnce) {
    EXPECT_EQ(&AnimatorSystem::Of(engine), &AnimatorSystem::Of(engine));
    auto& second = scene.CreateObject("second").AddComponent<Animator>();
    AnimatorWith(kIdleJump);
    // Both animators share one controller object, yet each runs its own states and writes its own
    // lines.
    second.SetController(animator.controller());
    engine.RunFrames(2);
    // Called between frames 2 and 3, it takes effect at the end of frame 3. The second animator
    // therefore still updates in frame 3, and frame 4 has a single line.
    engine.Destroy(second.gameObject());  // at the end of the frame
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries, ElementsAre("idle enter Idle@1", "idle enter Idle@1", "idle update Idle@2",
                                             "idle update Idle@2", "idle update Idle@3", "idle update Idle@3",
                                             "idle update Idle@4"));
}

}  // namespace
}  // namespace tuvik
