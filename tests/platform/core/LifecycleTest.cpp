/*
 * Runs real engine frames and checks when component hooks fire, in which order and in which frame.
 * Probe turns each hook into a text such as "p.Start" and adds it to a Journal; a test builds
 * objects, advances frames with Step or RunFrames, then compares the entries. Most tests share the
 * fixture's engine, scene and journal, while a few build their own engine to watch it from
 * creation to destruction. Small Probe-like components change state from inside Awake or Update to
 * exercise hooks that re-enter the engine. The closing tests check the clock's arithmetic and the
 * nesting of log captures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::EngineTest;
using test::Journal;
using ::testing::ElementsAre;

class Probe : public Component {
public:
    explicit Probe(Journal& journal, std::string name = "p") : journal_(journal), name_(std::move(name)) {}
    int updates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        // The frame number in the entry lets a test prove which frame an update ran in, not just
        // that it ran; the first frame is number 1.
        Note("Update@" + std::to_string(time().frameCount));
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus" : "Unfocus"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }

private:
    void Note(const std::string& what) { journal_.Add(name_ + "." + what); }
    // Held by reference, so the journal has to outlive the component: OnDisable and OnDestroy
    // still write to it while an engine is torn down.
    Journal& journal_;
    std::string name_;
};

class Lifecycle : public EngineTest {
protected:
};

TEST_F(Lifecycle, RunsHooksInOrderFromCreationToDestruction) {
    auto& object = scene.CreateObject("o");
    object.AddComponent<Probe>(journal);
    EXPECT_THAT(journal.entries, ElementsAre("p.Awake", "p.OnEnable"));
    engine.RunFrames(2);
    engine.Destroy(object);
    // The five are Awake, OnEnable, Start, Update@1 and Update@2; Destroy itself has added nothing
    // yet.
    EXPECT_EQ(journal.entries.size(), 5u) << "destruction waits for the end of the frame";
    engine.Step();
    // An object already marked for destruction still gets its Update@3, and OnDisable and
    // OnDestroy follow at the end of that same frame.
    EXPECT_THAT(journal.entries, ElementsAre("p.Awake", "p.OnEnable", "p.Start", "p.Update@1", "p.Update@2",
                                             "p.Update@3", "p.OnDisable", "p.OnDestroy"));
    EXPECT_EQ(scene.Find("o"), nullptr);
}

TEST_F(Lifecycle, InactiveObjectDefersAwakeUntilActivated) {
    auto& object = scene.CreateObject("o");
    // Deactivated before the component is added, since adding one to an active object wakes it
    // straight away.
    object.SetActive(false);
    auto& probe = object.AddComponent<Probe>(journal);
    engine.RunFrames(2);
    EXPECT_TRUE(journal.entries.empty());
    object.SetActive(true);
    engine.Step();
    // Frames 1 and 2 passed while the object was inactive, so the first update carries number 3
    // although the probe has counted a single one.
    EXPECT_THAT(journal.entries, ElementsAre("p.Awake", "p.OnEnable", "p.Start", "p.Update@3"));
    EXPECT_EQ(probe.updates, 1);
}

TEST_F(Lifecycle, DisabledComponentWakesButNeitherStartsNorUpdates) {
    auto& object = scene.CreateObject("o");
    auto& probe = object.AddComponent<Probe>(journal);
    // Disabled before any frame has run, so Start is still owed; it comes after the second
    // OnEnable, in frame 3.
    probe.SetEnabled(false);
    engine.RunFrames(2);
    EXPECT_THAT(journal.entries, ElementsAre("p.Awake", "p.OnEnable", "p.OnDisable"));
    probe.SetEnabled(true);
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("p.Awake", "p.OnEnable", "p.OnDisable", "p.OnEnable", "p.Start",
                                             "p.Update@3"));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesItsChildren) {
    auto& parent = scene.CreateObject("parent");
    auto& child = scene.CreateObject("child", &parent);
    auto& probe = child.AddComponent<Probe>(journal);
    engine.Step();
    parent.SetActive(false);
    // The child's own flag stays set; it is inactive only through its parent, which is enough to
    // disable its components.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(probe.isActiveAndEnabled());
    engine.Step();
    // The one update comes from the step before the parent was deactivated.
    EXPECT_EQ(probe.updates, 1);
    EXPECT_EQ(journal.entries.back(), "p.OnDisable");
}

class Spawner : public Component {
public:
    explicit Spawner(Journal& journal) : journal_(journal) {}

protected:
    void Update() override {
        // The frame check limits this to one added Probe; without it each update would add
        // another.
        if (time().frameCount == 1) gameObject().AddComponent<Probe>(journal_, "late");
    }

private:
    Journal& journal_;
};

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsInTheNextFrame) {
    scene.CreateObject("o").AddComponent<Spawner>(journal);
    engine.RunFrames(2);
    // Awake and OnEnable run inside frame 1, during the add, but Start and the first Update wait
    // for frame 2. Spawner writes no entries of its own.
    EXPECT_THAT(journal.entries, ElementsAre("late.Awake", "late.OnEnable", "late.Start", "late.Update@2"));
}

TEST_F(Lifecycle, StartsInCreationOrderAcrossObjects) {
    auto& a = scene.CreateObject("a");
    auto& b = scene.CreateObject("b");
    b.AddComponent<Probe>(journal, "b1");
    a.AddComponent<Probe>(journal, "a1");
    // Drops the Awake and OnEnable entries that the two adds have already written, leaving just
    // those of the frame.
    journal.entries.clear();
    engine.Step();
    // The order follows the adding of components, not of objects: b1 comes first although object a
    // is older. Both Starts run before either Update.
    EXPECT_THAT(journal.entries, ElementsAre("b1.Start", "a1.Start", "b1.Update@1", "a1.Update@1"));
}

TEST_F(Lifecycle, FocusAndPauseReachLiveComponentsAtTheNextFrame) {
    auto& live = scene.CreateObject("o").AddComponent<Probe>(journal, "live");
    auto& off = scene.CreateObject("q").AddComponent<Probe>(journal, "off");
    off.SetEnabled(false);
    engine.Step();
    journal.entries.clear();
    engine.SetPaused(true);
    engine.SetFocus(false);
    // Neither call reaches a hook directly; the changes are kept for the next frame.
    EXPECT_TRUE(journal.entries.empty());
    engine.Step();
    // Both messages arrive before that frame's Update, and the disabled component gets neither. A
    // paused engine still updates when it is stepped.
    EXPECT_THAT(journal.entries, ElementsAre("live.Pause", "live.Unfocus", "live.Update@2"));
    (void)live;
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesItsObject) {
    auto& object = scene.CreateObject("o");
    auto& a = object.AddComponent<Probe>(journal, "a");
    object.AddComponent<Probe>(journal, "b");
    engine.Step();
    journal.entries.clear();
    engine.Destroy(a);
    engine.Step();
    // Component a is updated once more in frame 2, because its removal too waits for the end of
    // the frame.
    EXPECT_THAT(journal.entries, ElementsAre("a.Update@2", "b.Update@2", "a.OnDisable", "a.OnDestroy"));
    // The lookup by type now finds b, the remaining Probe.
    EXPECT_NE(object.GetComponent<Probe>(), nullptr);
    journal.entries.clear();
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("b.Update@3"));
}

TEST_F(Lifecycle, EngineTearsDownItsScenesWhenItGoes) {
    // Declared outside the block so that it is still alive when the engine's destructor runs the
    // last hooks.
    Journal local;
    {
        Engine other;
        other.CreateScene("s").CreateObject("o").AddComponent<Probe>(local);
        other.Step();
    }
    EXPECT_EQ(local.entries.back(), "p.OnDestroy");
}

// Hides itself (or an ancestor) or disables itself in its own Awake, as scene code may do.
class HidesInAwake : public Probe {
public:
    enum class What { OwnObject, Parent, Itself };
    HidesInAwake(Journal& journal, What what) : Probe(journal), what_(what) {}

protected:
    void Awake() override {
        // Noted before anything is hidden, so "p.Awake" is in the journal whichever case follows.
        Probe::Awake();
        switch (what_) {
            case What::OwnObject: gameObject().SetActive(false); break;
            // Needs an object that has a parent, as the one in the test below does.
            case What::Parent: gameObject().parent()->SetActive(false); break;
            case What::Itself: SetEnabled(false); break;
        }
    }

private:
    What what_;
};

TEST_F(Lifecycle, AComponentHiddenInItsAwakeStaysQuietUntilShownAgain) {
    for (auto what : {HidesInAwake::What::OwnObject, HidesInAwake::What::Parent, HidesInAwake::What::Itself}) {
        // These locals shadow the fixture's members, so each case begins with an empty journal and
        // an engine at frame 0.
        Journal journal;
        Engine engine;
        auto& scene = engine.CreateScene("s");
        auto& parent = scene.CreateObject("parent");
        auto& object = scene.CreateObject("o", &parent);
        auto& probe = object.AddComponent<HidesInAwake>(journal, what);
        engine.RunFrames(2);
        // OnEnable must be left out altogether, not called and then balanced by OnDisable. The
        // number printed on failure tells which case it was.
        EXPECT_THAT(journal.entries, ElementsAre("p.Awake")) << static_cast<int>(what);
        EXPECT_FALSE(probe.isActiveAndEnabled());

        // Each case switched off one of these three, so turning all of them on suits every case;
        // the two that were already on must not cause a second OnEnable.
        object.SetActive(true);
        parent.SetActive(true);
        probe.SetEnabled(true);
        engine.Step();
        EXPECT_THAT(journal.entries, ElementsAre("p.Awake", "p.OnEnable", "p.Start",
                                                 "p.Update@" + std::to_string(engine.time().frameCount)))
            << static_cast<int>(what);
    }
}

class StartsRoutineInAwake : public Probe {
public:
    using Probe::Probe;
    RoutineId started = 0;

protected:
    void Awake() override {
        Probe::Awake();
        // The body runs at once up to its first co_await, so ticks is already 1 when Awake
        // returns.
        started = StartRoutine(Ticks());
    }

private:
    Routine Ticks() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }

public:
    int ticks = 0;
};

TEST_F(Lifecycle, ARoutineMayStartInAwake) {
    Log::Capture log;
    auto& probe = scene.CreateObject("o").AddComponent<StartsRoutineInAwake>(journal);
    // An id of 0 means that no routine was started.
    EXPECT_NE(probe.started, 0u);
    engine.RunFrames(3);
    // One tick in Awake plus one in each of the three frames.
    EXPECT_EQ(probe.ticks, 4);
    EXPECT_TRUE(log.lines().empty());

}

// What a scene loader would author: a setting read in Awake.
class Authorable : public Component {
public:
    int level = 1;
    // Starts at 0, unlike level, so a test can tell an Awake that never ran from one that read the
    // default of 1.
    int levelInAwake = 0;
    RoutineId routine = 0;
    int enables = 0;

protected:
    void Awake() override {
        levelInAwake = level;
        routine = StartRoutine(Idle());
    }
    void OnEnable() override { ++enables; }

private:
    Routine Idle() { co_await NextFrame{}; }
};

TEST_F(Lifecycle, AuthoredSettingsAreInPlaceBeforeAwakeAndAComponentCanBeAddedDisabled) {
    Log::Capture log;
    // The settings callback runs on the new component before its Awake, which therefore reads 7
    // and not 1.
    auto& on = scene.CreateObject("on").AddComponent<Authorable>({.settings = [](Authorable& a) { a.level = 7; }});
    EXPECT_EQ(on.levelInAwake, 7);
    EXPECT_EQ(on.enables, 1);
    EXPECT_NE(on.routine, 0u);

    // A null callback is simply skipped, so level keeps its default. Disabled here means no
    // OnEnable until SetEnabled(true), while Awake runs as usual.
    auto& off = scene.CreateObject("off").AddComponent<Authorable>({.settings = nullptr, .enabled = false});
    EXPECT_EQ(off.levelInAwake, 1) << "it wakes all the same";
    EXPECT_EQ(off.enables, 0);
    EXPECT_FALSE(off.enabled());
    EXPECT_EQ(off.routine, 0u) << "a disabled component starts no routine, in Awake neither";
    EXPECT_EQ(log.Count("a routine cannot start on a component that is disabled or inactive"), 1);
    off.SetEnabled(true);
    EXPECT_EQ(off.enables, 1);
}

TEST(Time, AdvancesByTheFixedFrameAndTheTimeScale) {
    // At 50 frames a second each frame lasts 0.02 s, so ten frames make 0.2 s.
    Engine engine({.fps = 50});
    engine.RunFrames(10);
    EXPECT_EQ(engine.time().frameCount, 10);
    EXPECT_NEAR(engine.time().time, 0.2, 1e-9);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.02f);
    engine.SetTimeScale(0.5f);
    engine.RunFrames(10);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.01f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 0.02f);
    // The scale affects only later frames: 0.2 + 10 * 0.01 = 0.3 scaled, against 0.2 + 10 * 0.02 =
    // 0.4 unscaled.
    EXPECT_NEAR(engine.time().time, 0.3, 1e-9);
    EXPECT_NEAR(engine.time().unscaledTime, 0.4, 1e-9);
}

TEST(LogCapture, CollectsLinesAndRestoresThePreviousSink) {
    Log::Capture outer;
    {
        Log::Capture inner;
        Log::Info("one");
        Log::Error("two");
        EXPECT_EQ(inner.lines(), (std::vector<LogLine>{{LogLevel::Info, "one"}, {LogLevel::Error, "two"}}));
    }
    Log::Info("three");
    // Neither "one" nor "two" got here, because the inner capture kept them while it lived.
    EXPECT_EQ(outer.texts(), std::vector<std::string>{"three"});
}

}  // namespace
}  // namespace tuvik
