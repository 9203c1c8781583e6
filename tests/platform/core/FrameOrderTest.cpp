#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/FrameSystem.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using test::Journal;
using ::testing::ElementsAre;

class SlotRecorder : public FrameSystem {
public:
    SlotRecorder(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void Capture(const Time&) override { Note("Capture"); }
    void Input(const Time&) override { Note("Input"); }
    void Animate(const Time&) override { Note("Animate"); }
    void Tween(const Time&) override { Note("Tween"); }
    void Mix(const Time&) override { Note("Mix"); }
    void Render(const Time&) override { Note("Render"); }

private:
    void Note(const char* slot) { journal_.Add(name_ + "." + slot); }
    Journal& journal_;
    std::string name_;
};

class Hooks : public Component {
public:
    explicit Hooks(Journal& journal) : journal_(journal) {}
    void Called() { journal_.Add("delayed call"); }

protected:
    void Awake() override {
        RegisterInvokable("Called", &Hooks::Called);
        Invoke("Called", 0);
    }
    void Start() override {
        journal_.Add("Start");
        StartRoutine(Step());
    }
    void Update() override { journal_.Add("Update"); }
    void OnApplicationFocus(bool) override { journal_.Add("focus"); }

private:
    Routine Step() {
        co_await NextFrame{};
        journal_.Add("routine");
    }
    Journal& journal_;
};

TEST_F(EngineTest, SystemsRunInTheirSlotsOfTheFrameInTheOrderTheyWereAdded) {
    engine.AddSystem(std::make_unique<SlotRecorder>(journal, "a"));
    engine.AddSystem(std::make_unique<SlotRecorder>(journal, "b"));
    engine.Step();
    scene.CreateObject("o").AddComponent<Hooks>(journal);
    engine.SetFocus(true);
    journal.entries.clear();
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries,
                ElementsAre("a.Capture", "b.Capture", "focus", "a.Input", "b.Input", "Start", "Update",
                            "delayed call", "a.Animate", "b.Animate", "a.Tween", "b.Tween", "a.Mix", "b.Mix",
                            "a.Render", "b.Render",  //
                            "a.Capture", "b.Capture", "a.Input", "b.Input", "Update", "routine", "a.Animate",
                            "b.Animate", "a.Tween", "b.Tween", "a.Mix", "b.Mix", "a.Render", "b.Render"));
    EXPECT_NE(engine.FindSystem<SlotRecorder>(), nullptr);
}

// Installs a recorder from its input slot, as a system installed on first use is, many times over
// so that the engine's list of systems must grow while it is walked.
class Installer : public FrameSystem {
public:
    explicit Installer(Engine& engine, Journal& journal) : engine_(engine), journal_(journal) {}
    void Input(const Time&) override {
        for (int i = 0; i < 64; ++i) engine_.AddSystem(std::make_unique<SlotRecorder>(journal_, "new"));
    }

private:
    Engine& engine_;
    Journal& journal_;
};

TEST_F(EngineTest, ASystemAddedDuringASlotRunsFromTheNextSlotOn) {
    engine.AddSystem(std::make_unique<Installer>(engine, journal));
    engine.AddSystem(std::make_unique<SlotRecorder>(journal, "old"));
    engine.Step();
    const auto& seen = journal.entries;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "new.Input"), 0) << "not in the slot that added it";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "old.Input"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "new.Animate"), 64);
}

}  // namespace
}  // namespace tuvik
