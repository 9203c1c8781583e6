/*
 * Checks how a Notification keeps, calls and removes its listeners, each of them a component
 * paired with a member function and, if wanted, a constant argument. Listener's operations write
 * to the shared journal, so the order of entries after Raise shows who was called and with what.
 * Some operations change the list from inside a raise, through the list pointer that the test sets
 * first. Other cases destroy components or throw, and the last one follows weak Ref handles
 * through a destruction.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Notification.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using test::Journal;
using ::testing::ElementsAre;

enum class Part { Head, Toe };

class Listener : public Component {
public:
    Listener(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    // Must be set before a raise reaches UnbindOnce, OneShot or Recruit, which use it unchecked.
    Notification<>* list = nullptr;
    Listener* recruit = nullptr;

    void A() { journal_.Add(name_ + ".A"); }
    void B() { journal_.Add(name_ + ".B"); }
    void WithValue(int v) { journal_.Add(name_ + "=" + std::to_string(v)); }
    void WithFlag(bool on) { journal_.Add(name_ + (on ? "=yes" : "=no")); }
    // NaN gets a fixed text, since the one std::to_string gives may differ between platforms.
    void WithRatio(float r) { journal_.Add(name_ + "=" + (std::isnan(r) ? "nan" : std::to_string(r))); }
    void Touched(Part part) { journal_.Add(name_ + (part == Part::Head ? ".head" : ".toe")); }
    void Fail(int v) { throw std::runtime_error("no " + std::to_string(v)); }
    void UnbindOnce(int v) {
        // Removes the binding that is running right now, matched by its own constant, so the
        // binding with another v stays.
        list->RemoveListener(this, &Listener::UnbindOnce, v);
        journal_.Add(name_ + ".unbound" + std::to_string(v));
    }
    void OneShot() {
        list->RemoveListener(this, &Listener::OneShot);
        journal_.Add(name_ + ".OneShot");
    }
    void Recruit() {
        journal_.Add(name_ + ".Recruit");
        list->AddListener(recruit, &Listener::A);
    }

private:
    Journal& journal_;
    std::string name_;
};

// A listener whose operations its base class declares.
class DerivedListener : public Listener {
public:
    using Listener::Listener;
};

class Notifications : public EngineTest {
protected:
    // Object and component get the same name, so journal entries and log lines can be matched to
    // each other.
    Listener& Make(const std::string& name) {
        return scene.CreateObject(name).AddComponent<Listener>(journal, name);
    }
    Notification<> list;
};

TEST_F(Notifications, RaisesListenersInOrderAndAnEmptyListDoesNothing) {
    list.Raise();
    auto& x = Make("x");
    auto& y = Make("y");
    list.AddListener(&y, &Listener::A);
    list.AddListener(&x, &Listener::B);
    // Adding the same pair again is no mistake: it is kept as a second entry and called twice.
    list.AddListener(&y, &Listener::A);
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("y.A", "x.B", "y.A"));
}

TEST_F(Notifications, RemovesByTargetAndOperation) {
    auto& x = Make("x");
    auto& y = Make("y");
    list.AddListener(&x, &Listener::A);
    list.AddListener(&x, &Listener::B);
    list.AddListener(&y, &Listener::A);
    list.AddListener(&x, &Listener::A);
    // Takes out every matching entry, the first and the fourth, and leaves x.B and y.A.
    list.RemoveListener(&x, &Listener::A);
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("x.B", "y.A"));
    EXPECT_EQ(list.ListenerCount(), 2);
}

TEST_F(Notifications, AListenerThatRemovesItselfRunsOnceAndTheOthersStillRun) {
    auto& x = Make("x");
    auto& y = Make("y");
    x.list = &list;
    list.AddListener(&x, &Listener::OneShot);
    list.AddListener(&y, &Listener::A);
    list.Raise();
    // The second raise shows that OneShot is gone, and that y was not skipped when the entry
    // before it vanished in the first.
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("x.OneShot", "y.A", "y.A"));
}

TEST_F(Notifications, AListenerAddedDuringARaiseRunsFromTheNextRaise) {
    auto& x = Make("x");
    auto& y = Make("y");
    x.list = &list;
    x.recruit = &y;
    list.AddListener(&x, &Listener::Recruit);
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("x.Recruit"));
    journal.entries.clear();
    list.Raise();
    // This raise recruits y once more, but that new entry too would run only from a third raise.
    EXPECT_THAT(journal.entries, ElementsAre("x.Recruit", "y.A"));
}

TEST_F(Notifications, SkipsListenersWhoseComponentIsGone) {
    auto& x = Make("x");
    auto& y = Make("y");
    list.AddListener(&x, &Listener::A);
    list.AddListener(&y, &Listener::A);
    engine.Destroy(x.gameObject());
    // Destroy merely marks the object; the component is gone after this step.
    engine.Step();
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("y.A"));
    // The dead entry no longer counts once the raise has passed over it.
    EXPECT_EQ(list.ListenerCount(), 1);
}

TEST_F(Notifications, CarryOneArgumentOfTypeIntBoolOrFloat) {
    Notification<int> numbers;
    Notification<bool> flags;
    Notification<float> ratios;
    auto& x = Make("x");
    numbers.AddListener(&x, &Listener::WithValue);
    flags.AddListener(&x, &Listener::WithFlag);
    ratios.AddListener(&x, &Listener::WithRatio);
    numbers.Raise(7);
    flags.Raise(true);
    flags.Raise(false);
    ratios.Raise(0.25f);
    numbers.RemoveListener(&x, &Listener::WithValue);
    flags.RemoveListener(&x, &Listener::WithFlag);
    ratios.RemoveListener(&x, &Listener::WithRatio);
    // With their listeners removed, these three raises add nothing to the entries.
    numbers.Raise(8);
    flags.Raise(true);
    ratios.Raise(0.5f);
    EXPECT_THAT(journal.entries, ElementsAre("x=7", "x=yes", "x=no", "x=0.250000"));
}

TEST_F(Notifications, PassTheConstantABindingWasMadeWith) {
    auto& x = Make("x");
    auto& y = Make("y");
    // The list raises without arguments, so each constant is stored with its binding. Plain and
    // bound listeners share one order.
    list.AddListener(&x, &Listener::Touched, Part::Head);
    list.AddListener(&y, &Listener::A);
    list.AddListener(&y, &Listener::Touched, Part::Toe);
    list.AddListener(&x, &Listener::WithValue, 3);
    list.AddListener(&x, &Listener::WithFlag, false);
    list.AddListener(&y, &Listener::WithRatio, 1.5f);
    list.Raise();
    // Raised twice to show that a binding keeps its constant after use.
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("x.head", "y.A", "y.toe", "x=3", "x=no", "y=1.500000",  //
                                             "x.head", "y.A", "y.toe", "x=3", "x=no", "y=1.500000"));
}

TEST_F(Notifications, TakeOperationsAClassInheritsAndRemoveThemTheSameWay) {
    auto& d = scene.CreateObject("d").AddComponent<DerivedListener>(journal, "d");
    // &Listener::A is a pointer to a member of the base although the target is a DerivedListener,
    // so adding and removing must both accept that mix and agree on the match.
    list.AddListener(&d, &Listener::A);
    list.AddListener(&d, &Listener::WithValue, 7);
    list.Raise();
    list.RemoveListener(&d, &Listener::A);
    list.Raise();
    list.RemoveListener(&d, &Listener::WithValue, 7);
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("d.A", "d=7", "d=7"));
}

TEST_F(Notifications, RemoveABindingOnlyWithItsTargetOperationAndConstant) {
    auto& x = Make("x");
    auto& y = Make("y");
    list.AddListener(&x, &Listener::WithValue, 1);
    list.AddListener(&x, &Listener::WithValue, 2);
    list.AddListener(&x, &Listener::A);
    list.AddListener(&x, &Listener::WithValue, 1);
    list.AddListener(&x, &Listener::Touched, Part::Head);
    // NAN is not equal to itself and -0.0f equals 0.0f under ==, so floats cannot be matched with
    // that operator: NAN has to be found again below, and -0.0f must not remove this 0.0f.
    list.AddListener(&x, &Listener::WithRatio, NAN);
    list.AddListener(&x, &Listener::WithRatio, 0.0f);

    list.RemoveListener(&x, &Listener::WithValue, 3);          // another constant
    list.RemoveListener(&y, &Listener::WithValue, 1);          // another target
    list.RemoveListener(&x, &Listener::Touched, Part::Toe);    // another enumerator
    list.RemoveListener(&x, &Listener::WithRatio, -0.0f);      // another float, equal to 0 though
    EXPECT_EQ(list.ListenerCount(), 7);

    // Both bindings with 1 go; with Touched and the NAN one removed as well, three of the seven
    // remain.
    list.RemoveListener(&x, &Listener::WithValue, 1);
    list.RemoveListener(&x, &Listener::Touched, Part::Head);
    list.RemoveListener(&x, &Listener::WithRatio, NAN);
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("x=2", "x.A", "x=0.000000"));
}

TEST_F(Notifications, BindingsFollowTheRulesOfARaise) {
    Log::Capture log;
    auto& x = Make("x");
    auto& y = Make("y");
    auto& gone = Make("gone");
    x.list = &list;
    list.AddListener(&x, &Listener::UnbindOnce, 1);
    list.AddListener(&x, &Listener::UnbindOnce, 2);
    list.AddListener(&gone, &Listener::WithValue, 9);
    list.AddListener(&y, &Listener::Fail, 4);
    list.AddListener(&y, &Listener::WithValue, 5);
    engine.Destroy(gone.gameObject());
    engine.Step();

    list.Raise();
    // Removing 1 while it runs does not make the raise skip 2, and the exception from Fail is
    // caught and logged, so y=5 still follows.
    EXPECT_THAT(journal.entries, ElementsAre("x.unbound1", "x.unbound2", "y=5"));
    EXPECT_THAT(log.texts(), ElementsAre("a listener on \"y\" failed: no 4"));
    // What remains is Fail and WithValue(5): a listener that throws stays bound.
    EXPECT_EQ(list.ListenerCount(), 2) << "the unbound and the dead ones are gone";
    journal.entries.clear();
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("y=5"));
}

TEST_F(Notifications, WeakHandleEmptiesOnlyWhenTheFrameEnds) {
    auto& x = Make("x");
    Ref<Listener> handle(x);
    Ref<GameObject> object(x.gameObject());
    engine.Destroy(x.gameObject());
    // Destruction is only pending, so the handle still leads to the live component until the step
    // ends the frame.
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle.get(), &x);
    engine.Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(object);
}

}  // namespace
}  // namespace tuvik
