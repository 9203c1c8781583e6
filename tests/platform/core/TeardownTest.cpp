/*
 * Checks what is destroyed, and when, as scenes and engines go, including things created in the
 * middle of it. Components here create objects or whole scenes from OnDisable and OnDestroy, and
 * others write to a journal when they are destroyed, so its entries show whether the newcomers
 * were torn down too. Further tests cover persistent objects, the choice of the running engine,
 * and the order of what remains after a mass destruction.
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

// Creates objects in its own scene while that scene tears it down, as a component that leaves
// debris or hands work over might.
class Spawns : public Component {
public:
    explicit Spawns(Journal& journal, int count = 8) : journal_(journal), count_(count) {}

protected:
    void OnDisable() override { Spawn("disable"); }
    void OnDestroy() override { Spawn("destroy"); }

private:
    void Spawn(const char* when) {
        for (int i = 0; i < count_; ++i) {
            auto& debris = gameObject().scene().CreateObject(std::string("debris-") + when);
            debris.AddComponent<Noted>(journal_);
        }
    }
    // Creates nothing itself, so the chain ends after one generation and teardown can finish.
    struct Noted : Component {
        explicit Noted(Journal& journal) : journal(journal) {}
        void OnDestroy() override { journal.Add("debris gone"); }
        Journal& journal;
    };
    Journal& journal_;
    int count_;
};

TEST(Teardown, ObjectsCreatedWhileAnEngineGoesAreTornDownToo) {
    // Outlives the engine, whose destructor causes the entries.
    Journal journal;
    {
        Engine e;
        auto& s = e.CreateScene("s");
        for (int i = 0; i < 4; ++i) s.CreateObject("o").AddComponent<Spawns>(journal);
        e.Step();
    }
    // Each of the 4 components creates 8 objects in OnDisable and 8 in OnDestroy, which makes 64
    // in all.
    EXPECT_EQ(journal.entries.size(), 4u * 16u);
}

TEST_F(EngineTest, ObjectsCreatedWhileASceneUnloadsAreTornDownToo) {
    auto& doomed = engine.CreateScene("level");
    for (int i = 0; i < 4; ++i) doomed.CreateObject("o").AddComponent<Spawns>(journal);
    engine.Step();
    engine.UnloadScene(doomed);
    // These are the fixture's scene and "level"; the persistent scene is not in this list.
    EXPECT_EQ(engine.scenes().size(), 2u) << "unloading waits for the end of the frame";
    engine.Step();
    EXPECT_EQ(journal.entries.size(), 4u * 16u);
    ASSERT_EQ(engine.scenes().size(), 1u);
    EXPECT_EQ(engine.scenes().front().get(), &scene);
}

class Counted : public Component {
public:
    explicit Counted(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

protected:
    void OnDestroy() override { journal_.Add(name_ + " gone"); }

private:
    Journal& journal_;
    std::string name_;
};

class NewSceneOnDestroy : public Component {
public:
    explicit NewSceneOnDestroy(Journal& journal) : journal_(journal) {}

protected:
    void OnDestroy() override {
        // By now the engine is already tearing down its scenes, so it has to pick up one that
        // appears meanwhile.
        engine().CreateScene("late").CreateObject("x").AddComponent<Counted>(journal_, "late");
    }

private:
    Journal& journal_;
};

TEST(Teardown, ScenesMadeWhileTheEngineGoesGoToo) {
    Journal journal;
    {
        Engine e;
        e.CreateScene("a").CreateObject("o").AddComponent<NewSceneOnDestroy>(journal);
        e.persistentScene().CreateObject("p").AddComponent<NewSceneOnDestroy>(journal);
    }
    // One entry comes from the ordinary scene and one from the persistent scene, so both phases of
    // teardown must catch late scenes.
    EXPECT_THAT(journal.entries, ElementsAre("late gone", "late gone"));
}

TEST_F(EngineTest, PersistentObjectsSurviveSceneUnloadsAndGoLast) {
    auto& level = engine.CreateScene("level");
    auto& keeper = level.CreateObject("keeper");
    keeper.AddComponent<Counted>(journal, "keeper");
    level.CreateObject("child", &keeper).AddComponent<Counted>(journal, "child");
    level.CreateObject("prop").AddComponent<Counted>(journal, "prop");
    // Moves the keeper with its child into the persistent scene and leaves the unrelated prop
    // behind.
    engine.DontDestroyOnLoad(keeper);
    EXPECT_EQ(&keeper.scene(), &engine.persistentScene());
    EXPECT_EQ(engine.persistentScene().Find("child")->parent(), &keeper);
    EXPECT_EQ(level.Find("keeper"), nullptr);

    engine.UnloadScene(level);
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("prop gone"));
    Log::Capture log;
    // Refused with a log line, so the keeper and its child live on.
    engine.UnloadScene(engine.persistentScene());
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("prop gone"));
    EXPECT_EQ(log.Count("the persistent scene cannot be unloaded"), 1);
}

TEST(Teardown, TheRunningEngineIsTheNewestThatLives) {
    EXPECT_EQ(Engine::running(), nullptr);
    {
        Engine outer;
        EXPECT_EQ(Engine::running(), &outer);
        {
            Engine inner;
            EXPECT_EQ(Engine::running(), &inner);
        }
        // When the inner engine goes, the outer one takes its place again.
        EXPECT_EQ(Engine::running(), &outer);
    }
    EXPECT_EQ(Engine::running(), nullptr);
}

TEST_F(EngineTest, DestroyingThousandsOfObjectsKeepsTheRestInOrder) {
    auto& parent = scene.CreateObject("parent");
    // Odd numbers become children of parent, even ones are roots.
    for (int i = 0; i < 3000; ++i) scene.CreateObject(std::to_string(i), i % 2 ? &parent : nullptr);
    // Walks a copy of the list while marking objects. The name check comes first because std::stoi
    // throws on "parent".
    for (const auto& o : std::vector(scene.objects()))
        if (o->name() != "parent" && std::stoi(o->name()) % 3 == 0) engine.Destroy(*o);
    engine.Step();
    std::vector<std::string> left;
    for (const auto& o : scene.objects()) left.push_back(o->name());
    // 1000 of the 3000 numbers are multiples of 3, which leaves 2000 and the parent.
    ASSERT_EQ(left.size(), 2001u);
    EXPECT_EQ(left[0], "parent");
    EXPECT_EQ(left[1], "1");
    EXPECT_EQ(left[2], "2");
    EXPECT_EQ(left[3], "4");
    // Of the 1500 odd numbers 500 are multiples of 3, so the parent's own list must have shrunk as
    // well.
    EXPECT_EQ(parent.children().size(), 1000u);
    for (GameObject* child : parent.children()) EXPECT_NE(std::stoi(child->name()) % 3, 0);
}

}  // namespace
}  // namespace tuvik
