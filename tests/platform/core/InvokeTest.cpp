#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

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

// Delays are written as decimals in app code; as floats they are a hair off (100.12f is
// 100.1200027 s), which must not push a call or a wait into the next frame.
struct DecimalCase {
    int fps;
    float delay;
    int frame;
};
class DecimalDelays : public ::testing::TestWithParam<DecimalCase> {};

class Waiter : public Component {
public:
    explicit Waiter(float seconds) : seconds_(seconds) {}
    int calledIn = 0;
    int resumedIn = 0;

protected:
    void Awake() override {
        RegisterInvokable("Call", &Waiter::Call);
        Invoke("Call", seconds_);
        StartRoutine(Wait());
    }

private:
    void Call() { calledIn = time().frameCount; }
    Routine Wait() {
        co_await Seconds{seconds_};
        resumedIn = time().frameCount;
    }
    float seconds_;
};

TEST_P(DecimalDelays, LandInTheFrameTheyName) {
    const auto c = GetParam();
    Engine engine({.fps = c.fps});
    auto& waiter = engine.CreateScene("s").CreateObject("w").AddComponent<Waiter>(c.delay);
    engine.RunFrames(c.frame - 1);
    EXPECT_EQ(waiter.calledIn, 0);
    EXPECT_EQ(waiter.resumedIn, 0);
    engine.Step();
    EXPECT_EQ(waiter.calledIn, c.frame);
    EXPECT_EQ(waiter.resumedIn, c.frame);
}

INSTANTIATE_TEST_SUITE_P(Delays, DecimalDelays,
                         ::testing::Values(DecimalCase{25, 100.12f, 2503}, DecimalCase{25, 16.04f, 401},
                                           DecimalCase{25, 3599.96f, 89999}, DecimalCase{30, 0.1f, 3},
                                           DecimalCase{50, 20.02f, 1001}),
                         [](const auto& info) {
                             return std::to_string(info.param.fps) + "fps_frame" + std::to_string(info.param.frame);
                         });

TEST_F(Invokes, ValuesThatAreNotFiniteAreRefusedWithAnErrorLine) {
    Log::Capture log;
    timer.Invoke("Ping", std::numeric_limits<float>::quiet_NaN());
    timer.InvokeRepeating("Ping", 0.04f, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(timer.IsInvoking("Ping"));
    engine.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    engine.RunFrames(2);
    EXPECT_NEAR(engine.time().time, 0.08, 1e-9) << "time goes on";
    EXPECT_EQ(log.lines().size(), 3u) << ::testing::PrintToString(log.texts());
}

class NotANumberWait : public Component {
public:
    int resumedIn = 0;

protected:
    void Start() override { StartRoutine(Wait()); }

private:
    Routine Wait() {
        co_await Seconds{std::numeric_limits<float>::quiet_NaN()};
        resumedIn = time().frameCount;
    }
};

TEST_F(Invokes, AWaitThatIsNotFiniteGoesOnInTheNextFrameWithAnErrorLine) {
    Log::Capture log;
    auto& waiter = scene.CreateObject("w").AddComponent<NotANumberWait>();
    engine.RunFrames(3);
    EXPECT_EQ(waiter.resumedIn, 2);
    EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.texts());
}

}  // namespace
}  // namespace tuvik
