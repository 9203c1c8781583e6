#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using test::Journal;
using ::testing::ElementsAre;

class Timer : public Component {
public:
    explicit Timer(Journal& journal) : journal_(journal) {
    }
    void Ping() { journal_.Add("Ping@" + std::to_string(time().frameCount)); }
    void Pong() { journal_.Add("Pong@" + std::to_string(time().frameCount)); }
    void CancelPing() { CancelInvoke("Ping"); }

protected:
    void Awake() override {
        RegisterInvokable("Ping", &Timer::Ping);
        RegisterInvokable("Pong", &Timer::Pong);
        RegisterInvokable("CancelPing", &Timer::CancelPing);
    }

private:
    Journal& journal_;
};

class Invokes : public EngineTest {
protected:
    Timer& timer = scene.CreateObject("t").AddComponent<Timer>(journal);
};

// At 25 fps frame n begins at n × 0.04 s.
TEST_F(Invokes, RunOnceInTheFrameTheyFallDue) {
    timer.Invoke("Ping", 0.2f);
    EXPECT_TRUE(timer.IsInvoking("Ping"));
    engine.RunFrames(10);
    EXPECT_THAT(journal.entries, ElementsAre("Ping@5"));
    EXPECT_FALSE(timer.IsInvoking("Ping"));
}

TEST_F(Invokes, RepeatAtTheirInterval) {
    timer.InvokeRepeating("Ping", 0.04f, 0.12f);
    engine.RunFrames(8);
    EXPECT_THAT(journal.entries, ElementsAre("Ping@1", "Ping@4", "Ping@7"));
}

TEST_F(Invokes, RunByDueTimeThenSchedulingOrder) {
    timer.Invoke("Pong", 0.08f);
    timer.Invoke("Ping", 0.04f);
    timer.Invoke("Ping", 0.08f);
    engine.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("Ping@1", "Pong@2", "Ping@2"));
}

TEST_F(Invokes, CancellingANameDropsEveryPendingCallOfIt) {
    timer.Invoke("Ping", 0.04f);
    timer.Invoke("Ping", 0.12f);
    timer.Invoke("Pong", 0.12f);
    timer.CancelInvoke("Ping");
    engine.RunFrames(5);
    EXPECT_THAT(journal.entries, ElementsAre("Pong@3"));
}

TEST_F(Invokes, CancelAllDropsEverything) {
    timer.InvokeRepeating("Ping", 0, 0.04f);
    timer.Invoke("Pong", 0.08f);
    engine.Step();
    timer.CancelInvoke();
    engine.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("Ping@1"));
}

TEST_F(Invokes, ACallThatCancelsALaterOneOfTheSameFrameWins) {
    timer.Invoke("CancelPing", 0.04f);
    timer.Invoke("Ping", 0.04f);
    engine.RunFrames(2);
    EXPECT_TRUE(journal.entries.empty());
}

TEST_F(Invokes, RunWhileDisabledButNotOnceDestroyed) {
    timer.Invoke("Ping", 0.04f);
    timer.Invoke("Pong", 0.12f);
    timer.SetEnabled(false);
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("Ping@1"));
    engine.Destroy(timer);
    engine.RunFrames(4);
    EXPECT_THAT(journal.entries, ElementsAre("Ping@1"));
}

TEST_F(Invokes, AnUnknownNameIsAnErrorLineAndNothingElse) {
    Log::Capture log;
    timer.Invoke("Nope", 0);
    engine.Step();
    EXPECT_TRUE(journal.entries.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_THAT(log.lines()[0].text, ::testing::HasSubstr("Nope"));
}

TEST_F(Invokes, FollowScaledTime) {
    engine.SetTimeScale(0.5f);
    timer.Invoke("Ping", 0.04f);
    engine.RunFrames(3);
    EXPECT_THAT(journal.entries, ElementsAre("Ping@2"));
}

}  // namespace
}  // namespace tuvik
