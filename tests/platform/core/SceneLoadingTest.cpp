#include "platform/core/SceneLoading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "platform/core/Log.h"
#include "support/EngineFixture.h"

namespace tuvik {
namespace {
using test::Journal;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Notes its hooks with the frame they ran in.
class Noted : public Component {
public:
    Noted(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { journal_.Add(name_ + "." + hook + "@" + std::to_string(time().frameCount)); }
    Journal& journal_;
    std::string name_;
};

// Does something to a load in the Update of one frame: loading happens in frames, and "the frame in
// which it was allowed" must be a frame.
class AtFrame : public Component {
public:
    AtFrame(int frame, std::function<void()> action) : frame_(frame), action_(std::move(action)) {}

protected:
    void Update() override {
        if (time().frameCount == frame_) action_();
    }

private:
    int frame_;
    std::function<void()> action_;
};

class SceneLoading : public ::testing::Test {
protected:
    void SetUp() override { ProcessState::ResetAll(); }
    void TearDown() override { ProcessState::ResetAll(); }

    // A scene whose Build makes one noted object, and notes what Prepare handed it.
    SceneRecipe Recipe(const std::string& name, decltype(SceneRecipe::Prepare) prepare = {}) {
        return {name, std::move(prepare), [this, name](Scene& scene, std::shared_ptr<const void> prepared) {
                    journal.Add(name + ".Build@" + std::to_string(engine.time().frameCount) +
                                (prepared ? " with " + *std::static_pointer_cast<const std::string>(prepared)
                                          : " with nothing"));
                    scene.CreateObject(name).AddComponent<Noted>(journal, name);
                }};
    }
    static decltype(SceneRecipe::Prepare) Giving(std::string what) {
        return [what](const SceneRecipe::Progress&) { return std::make_shared<const std::string>(what); };
    }
    // Starts the app: the start-up scene, built at once, and an object that survives every load.
    void StartUp() {
        engine.sceneManager().SetBuildScenes({Recipe("start"), Recipe("main", Giving("assets"))});
        engine.sceneManager().LoadScene(0);
        auto& keeper = engine.persistentScene().CreateObject("sounds");
        keeper.AddComponent<Noted>(journal, "sounds");
        engine.Step();
        journal.entries.clear();
    }
    // Watches the loads as the app's event log does.
    void Observe() {
        engine.sceneManager().SetObserver(
            {[this](int index, SceneLoadState state) {
                 events.push_back("scene " + std::to_string(index) +
                                  (state == SceneLoadState::Loading ? " loading@" : " activated@") +
                                  std::to_string(engine.time().frameCount));
             },
             [this](int, float progress) {
                 events.push_back("load " + std::to_string(progress) + "@" + std::to_string(engine.time().frameCount));
             }});
    }
    Scene& Start() { return *engine.scenes().front(); }
    void InStart(int frame, std::function<void()> action) {
        Start().CreateObject("script").AddComponent<AtFrame>(frame, std::move(action));
    }

    Journal journal;
    std::vector<std::string> events;
    Log::Capture log;
    Engine engine;
};

TEST_F(SceneLoading, AHeldBackLoadWaitsAtNineTenthsAndActivatesAFrameAfterItIsAllowed) {
    StartUp();  // frame 1
    Observe();
    std::shared_ptr<AsyncOperation> load;
    InStart(2, [&] {
        load = engine.sceneManager().LoadSceneAsync(1);
        load->allowSceneActivation = false;
    });
    InStart(5, [&] { load->allowSceneActivation = true; });
    engine.Step();  // 2: asked for
    ASSERT_TRUE(load);
    EXPECT_EQ(load->progress(), 0.0f);
    for (int frame = 3; frame <= 5; ++frame) {
        engine.Step();  // 3: prepared; 4 held back; 5 allowed
        EXPECT_EQ(load->progress(), 0.9f) << frame;
        EXPECT_FALSE(load->isDone()) << frame;
    }
    EXPECT_THAT(journal.entries, IsEmpty());
    engine.Step();  // 6: activated at its end
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(load->progress(), 1.0f);
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("start.OnDestroy@6", "main.Build@6 with assets", "main.Awake@6",
                                             "main.OnEnable@6", "main.Start@7"));
    ASSERT_EQ(engine.scenes().size(), 1u);
    EXPECT_EQ(engine.scenes().front()->name(), "main");
    EXPECT_NE(engine.persistentScene().Find("sounds"), nullptr) << "the persistent scene survives";
    EXPECT_THAT(events, ElementsAre("scene 1 loading@2", "load 0.900000@3", "load 1.000000@6", "scene 1 activated@6"));
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST_F(SceneLoading, ALoadAllowedFromTheStartActivatesAtTheEndOfTheFrameAfterItWasAsked) {
    StartUp();
    std::shared_ptr<AsyncOperation> load;
    InStart(2, [&] { load = engine.sceneManager().LoadSceneAsync(1); });
    engine.Step();
    EXPECT_FALSE(load->isDone());
    engine.Step();
    EXPECT_TRUE(load->isDone());
    EXPECT_THAT(journal.entries, ElementsAre("start.OnDestroy@3", "main.Build@3 with assets", "main.Awake@3",
                                             "main.OnEnable@3"));
}

TEST_F(SceneLoading, ALoadScenePreparesAndBuildsAtOnceAndTheOldScenesGoAtTheEndOfTheFrame) {
    StartUp();
    Observe();
    InStart(2, [&] { engine.sceneManager().LoadScene(1); });
    engine.Step();
    engine.Step();
    EXPECT_THAT(journal.entries, ElementsAre("main.Build@2 with assets", "main.Awake@2", "main.OnEnable@2",
                                             "start.OnDestroy@2", "main.Start@3"));
    EXPECT_THAT(events, ElementsAre("scene 1 loading@2", "load 0.900000@2", "load 1.000000@2", "scene 1 activated@2"));
}

// A preparation that reports half its work done, then waits for the test to let it finish.
struct Gate {
    std::promise<void> reported, opened;
    std::shared_future<void> open = opened.get_future().share();

    decltype(SceneRecipe::Prepare) Prepare() {
        return [this](const SceneRecipe::Progress& progress) {
            progress(0.5f);
            reported.set_value();
            open.wait();
            Log::Info("decoded on the worker");
            return std::make_shared<const std::string>("assets");
        };
    }
};

TEST_F(SceneLoading, DeterministicLoadsTakeThePreparationUpInTheFrameAfterTheLoadWithFixedProgress) {
    Gate gate;
    engine.sceneManager().SetBuildScenes({Recipe("start"), Recipe("main", gate.Prepare())});
    engine.sceneManager().LoadScene(0);
    std::shared_ptr<AsyncOperation> load;
    InStart(1, [&] {
        load = engine.sceneManager().LoadSceneAsync(1);
        Log::Info("asked on the main thread");
    });
    engine.Step();
    gate.reported.get_future().wait();
    EXPECT_EQ(load->progress(), 0.0f) << "the worker's own progress is not seen";
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.opened.set_value();
    });
    InStart(2, [] { Log::Info("frame 2 on the main thread"); });
    engine.Step();  // waits for the worker at its end
    opener.join();
    EXPECT_EQ(load->progress(), 1.0f);
    EXPECT_THAT(log.texts(), ElementsAre("asked on the main thread", "frame 2 on the main thread",
                                         "decoded on the worker"))
        << "the worker's lines are written when its work is taken up";
}

TEST(SceneLoadingOnTheDesktop, FramesNeverWaitForTheWorker) {
    ProcessState::ResetAll();
    Log::Capture log;
    Gate gate;
    Engine engine({.deterministicLoads = false});
    engine.sceneManager().SetBuildScenes({{"start", {}, {}}, {"main", gate.Prepare(), {}}});
    auto load = engine.sceneManager().LoadSceneAsync(1);
    gate.reported.get_future().wait();
    engine.RunFrames(3);  // the worker is still waiting
    EXPECT_EQ(load->progress(), 0.45f);
    EXPECT_FALSE(load->isDone());
    EXPECT_THAT(log.texts(), IsEmpty());
    gate.opened.set_value();
    for (int frame = 0; frame < 10000 && !load->isDone(); ++frame) {
        engine.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(load->isDone());
    EXPECT_THAT(log.texts(), ElementsAre("decoded on the worker"));
}

TEST_F(SceneLoading, AFailedPreparationOrBuildIsOneErrorLineAndTheSceneComesUpWithWhatItHas) {
    const auto throwing = [](const SceneRecipe::Progress&) -> std::shared_ptr<const void> {
        throw std::runtime_error("the model is broken");
    };
    SceneRecipe halfBuilt{"half", {}, [](Scene& scene, std::shared_ptr<const void>) {
                              scene.CreateObject("made before");
                              throw std::runtime_error("no atlas");
                          }};
    engine.sceneManager().SetBuildScenes({Recipe("start"), Recipe("main", throwing), halfBuilt});
    auto load = engine.sceneManager().LoadSceneAsync(1);
    engine.Step();
    EXPECT_TRUE(load->isDone());
    EXPECT_THAT(journal.entries, ElementsAre("main.Build@1 with nothing", "main.Awake@1", "main.OnEnable@1"));
    EXPECT_THAT(log.texts(), ElementsAre("preparing scene 1 \"main\" failed: the model is broken"));

    log.Clear();
    load = engine.sceneManager().LoadSceneAsync(2);
    engine.Step();
    EXPECT_TRUE(load->isDone());
    EXPECT_NE(engine.scenes().back()->Find("made before"), nullptr);
    EXPECT_THAT(log.texts(), ElementsAre("building scene 2 \"half\" failed: no atlas"));
}

TEST_F(SceneLoading, AnUnknownIndexOrASecondLoadIsRefusedWithOneErrorLine) {
    engine.sceneManager().SetBuildScenes({Recipe("start"), Recipe("main")});
    for (int index : {-1, 2}) {
        log.Clear();
        EXPECT_TRUE(engine.sceneManager().LoadSceneAsync(index)->refused());
        engine.sceneManager().LoadScene(index);
        const std::string missing = "there is no scene " + std::to_string(index) + " in the build (it has 2)";
        EXPECT_THAT(log.texts(), ElementsAre("LoadSceneAsync: " + missing, "LoadScene: " + missing));
    }
    log.Clear();
    auto first = engine.sceneManager().LoadSceneAsync(1);
    auto second = engine.sceneManager().LoadSceneAsync(0);
    engine.sceneManager().LoadScene(0);
    EXPECT_THAT(log.texts(), ElementsAre("LoadSceneAsync(0): scene 1 \"main\" is still loading; this load is refused",
                                         "LoadScene(0): scene 1 \"main\" is still loading; this load is refused"));
    engine.RunFrames(3);
    EXPECT_TRUE(first->isDone());
    EXPECT_TRUE(second->refused());
    EXPECT_FALSE(second->isDone());
    EXPECT_EQ(second->progress(), 0.0f);
    EXPECT_FALSE(engine.sceneManager().LoadSceneAsync(0)->refused()) << "once activated, the next load may begin";
}

TEST_F(SceneLoading, TheNewScenesAwakeMayAskForTheNextLoad) {
    std::shared_ptr<AsyncOperation> next;
    SceneRecipe chaining{"start", {}, [&](Scene& scene, std::shared_ptr<const void>) {
                             scene.CreateObject("loader");
                             next = engine.sceneManager().LoadSceneAsync(1);
                         }};
    engine.sceneManager().SetBuildScenes({chaining, Recipe("main")});
    auto first = engine.sceneManager().LoadSceneAsync(0);
    engine.Step();
    ASSERT_TRUE(first->isDone());
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->refused());
    engine.Step();
    EXPECT_TRUE(next->isDone());
    EXPECT_EQ(engine.scenes().front()->name(), "main");
}

TEST_F(SceneLoading, UnloadingTheSceneThatAskedForALoadLeavesTheLoadGoing) {
    StartUp();
    std::shared_ptr<AsyncOperation> load;
    InStart(2, [&] {
        load = engine.sceneManager().LoadSceneAsync(1);
        load->allowSceneActivation = false;
        engine.UnloadScene(Start());
    });
    engine.RunFrames(3);
    EXPECT_TRUE(engine.scenes().empty());
    load->allowSceneActivation = true;
    engine.RunFrames(2);
    EXPECT_TRUE(load->isDone());
    EXPECT_THAT(journal.entries, ElementsAre("start.OnDestroy@2", "main.Build@5 with assets", "main.Awake@5",
                                             "main.OnEnable@5", "main.Start@6"));
}

TEST(SceneLoadingTeardown, DestroyingTheEngineWaitsForTheWorkerAndSaysWhatItSaid) {
    ProcessState::ResetAll();
    Log::Capture log;
    std::atomic<bool> finished = false;
    std::shared_ptr<AsyncOperation> load;
    {
        Engine engine;
        engine.sceneManager().SetBuildScenes({{"main", [&](const SceneRecipe::Progress&) {
                                                   std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                                   Log::Error("a sound is missing");
                                                   finished = true;
                                                   return std::shared_ptr<const void>();
                                               },
                                               {}}});
        load = engine.sceneManager().LoadSceneAsync(0);
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(load->isDone());
    EXPECT_THAT(log.texts(), ElementsAre("a sound is missing"));
}

}  // namespace
}  // namespace tuvik
