#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Notification.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using test::Journal;
using ::testing::ElementsAre;

class Listener : public Component {
public:
    Listener(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    Notification<>* list = nullptr;
    Listener* recruit = nullptr;

    void A() { journal_.Add(name_ + ".A"); }
    void B() { journal_.Add(name_ + ".B"); }
    void WithValue(int v) { journal_.Add(name_ + "=" + std::to_string(v)); }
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

class Notifications : public EngineTest {
protected:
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
    EXPECT_THAT(journal.entries, ElementsAre("x.Recruit", "y.A"));
}

TEST_F(Notifications, SkipsListenersWhoseComponentIsGone) {
    auto& x = Make("x");
    auto& y = Make("y");
    list.AddListener(&x, &Listener::A);
    list.AddListener(&y, &Listener::A);
    engine.Destroy(x.gameObject());
    engine.Step();
    list.Raise();
    EXPECT_THAT(journal.entries, ElementsAre("y.A"));
    EXPECT_EQ(list.ListenerCount(), 1);
}

TEST_F(Notifications, CarryOneIntegerArgument) {
    Notification<int> numbers;
    auto& x = Make("x");
    numbers.AddListener(&x, &Listener::WithValue);
    numbers.Raise(7);
    numbers.RemoveListener(&x, &Listener::WithValue);
    numbers.Raise(8);
    EXPECT_THAT(journal.entries, ElementsAre("x=7"));
}

TEST_F(Notifications, WeakHandleEmptiesOnlyWhenTheFrameEnds) {
    auto& x = Make("x");
    Ref<Listener> handle(x);
    Ref<GameObject> object(x.gameObject());
    engine.Destroy(x.gameObject());
    ASSERT_TRUE(handle);
    EXPECT_EQ(handle.get(), &x);
    engine.Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(object);
}

}  // namespace
}  // namespace tuvik
