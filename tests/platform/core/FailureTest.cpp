#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Notification.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using ::testing::ElementsAre;

// Throws from the one place it is told to, once.
class Thrower : public Component {
public:
    enum class Where { Start, Update, DelayedCall, Listener, LaterCondition, Body, Focus };
    explicit Thrower(Where where) : where_(where) {}
    Notification<> poked;
    int routineSteps = 0;

    void Boom() { throw std::runtime_error("boom"); }
    void Poked() { Boom(); }

protected:
    void Awake() override { RegisterInvokable("Boom", &Thrower::Boom); }
    void Start() override {
        if (where_ == Where::Start) Boom();
        if (where_ == Where::DelayedCall) Invoke("Boom", 0);
        if (where_ == Where::Listener) poked.AddListener(this, &Thrower::Poked);
        if (where_ == Where::LaterCondition || where_ == Where::Body) StartRoutine(Steps());
    }
    void Update() override {
        if (where_ == Where::Update && time().frameCount == 1) Boom();
        if (where_ == Where::Listener && time().frameCount == 1) poked.Raise();
    }
    void OnApplicationFocus(bool) override {
        if (where_ == Where::Focus) Boom();
    }

private:
    Routine Steps() {
        ++routineSteps;
        co_await Until{[this] {
            if (where_ == Where::LaterCondition && time().frameCount == 2) Boom();
            return time().frameCount >= 3;
        }};
        ++routineSteps;
        if (where_ == Where::Body) Boom();
        co_await NextFrame{};
        ++routineSteps;
    }
    Where where_;
};

// Counts the frames in which it ran, and keeps its own routine going.
class Bystander : public Component {
public:
    int updates = 0;
    int ticks = 0;

protected:
    void Start() override { StartRoutine(Tick()); }
    void Update() override { ++updates; }

private:
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
};

class Failures : public EngineTest, public ::testing::WithParamInterface<Thrower::Where> {};

TEST_P(Failures, EndThatCallWithOneErrorLineAndTheFrameGoesOn) {
    Log::Capture log;
    auto& thrower = scene.CreateObject("thrower").AddComponent<Thrower>(GetParam());
    auto& bystander = scene.CreateObject("bystander").AddComponent<Bystander>();
    engine.SetFocus(false);
    engine.RunFrames(5);
    std::vector<std::string> errors;
    for (const auto& line : log.lines())
        if (line.level == LogLevel::Error) errors.push_back(line.text);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.texts());
    EXPECT_THAT(errors[0], ::testing::HasSubstr("failed: boom"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("thrower"));
    EXPECT_EQ(bystander.updates, 5);
    EXPECT_EQ(bystander.ticks, 5);
    if (GetParam() == Thrower::Where::LaterCondition) {
        EXPECT_EQ(thrower.routineSteps, 1) << "that routine ended";
    }
    if (GetParam() == Thrower::Where::Body) {
        EXPECT_EQ(thrower.routineSteps, 2) << "that routine ended";
    }
}

std::string WhereName(const ::testing::TestParamInfo<Thrower::Where>& info) {
    static const char* const names[] = {"Start", "Update", "DelayedCall", "Listener",
                                        "LaterCondition", "RoutineBody", "Focus"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Everywhere, Failures,
                         ::testing::Values(Thrower::Where::Start, Thrower::Where::Update, Thrower::Where::DelayedCall,
                                           Thrower::Where::Listener, Thrower::Where::LaterCondition,
                                           Thrower::Where::Body, Thrower::Where::Focus),
                         WhereName);

}  // namespace
}  // namespace tuvik
