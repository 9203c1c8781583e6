#include "platform/core/SceneLoading.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {

// Shared by a preparation's worker and the main thread. The main thread reads `prepared` and
// `lines` only once `finished` says the worker has written them.
struct Preparation {
    std::atomic<float> fraction{0};
    std::atomic<bool> finished{false};
    std::shared_ptr<const void> prepared;
    std::vector<LogLine> lines;  // the worker's log lines, written by the main thread at take-up
};

// Runs a recipe's Prepare on the thread that calls it, keeping that thread's log lines.
void RunPreparation(const decltype(SceneRecipe::Prepare)& prepare, const std::string& where, Preparation& preparation) {
    Log::Held held;
    if (prepare) {
        const SceneRecipe::Progress progress = [&preparation](float fraction) {
            if (!std::isnan(fraction)) preparation.fraction.store(std::clamp(fraction, 0.0f, 1.0f));
        };
        CallGuarded([&] { preparation.prepared = prepare(progress); }, [&] { return "preparing " + where; });
    }
    preparation.lines = held.Release();
    preparation.finished.store(true, std::memory_order_release);
}

// The fraction of the progress bar that preparation fills; activation fills the rest.
constexpr float kPrepared = 0.9f;

// The browser's build has no threads by design: its loads are prepared on the main thread, as
// planned, not for want of a worker.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkers = false;
#else
constexpr bool kWorkers = true;
#endif

}  // namespace

struct SceneManager::Load {
    int buildIndex;
    SceneRecipe recipe;
    std::string where;  // "scene 1 \"main\"", for error lines
    std::shared_ptr<AsyncOperation> operation = std::make_shared<AsyncOperation>();
    Preparation preparation;
    std::thread worker;
    int takeUpFrame = 0;  // the first frame at whose end the preparation may be taken up
    bool prepared = false;
    bool allowed = false;  // activation was allowed when the frame began
};

SceneManager::SceneManager(Engine& engine, bool deterministic) : engine_(engine), deterministic_(deterministic) {}

SceneManager::~SceneManager() {
    if (!pending_) return;
    if (pending_->worker.joinable()) pending_->worker.join();
    // What the preparation had to say is still said.
    for (const LogLine& line : pending_->preparation.lines) Log::Write(line.level, line.text);
}

void SceneManager::SetBuildScenes(std::vector<SceneRecipe> recipes) { recipes_ = std::move(recipes); }
void SceneManager::SetObserver(Observer observer) { observer_ = std::move(observer); }

bool SceneManager::Accepts(int buildIndex, const char* call) {
    if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= recipes_.size()) {
        Log::Error(std::string(call) + ": there is no scene " + std::to_string(buildIndex) + " in the build (it has " +
                   std::to_string(recipes_.size()) + ")");
        return false;
    }
    if (pending_) {
        Log::Error(std::string(call) + "(" + std::to_string(buildIndex) + "): " + pending_->where +
                   " is still loading; this load is refused");
        return false;
    }
    return true;
}

std::unique_ptr<SceneManager::Load> SceneManager::Begin(int buildIndex) {
    auto load = std::make_unique<Load>();
    load->buildIndex = buildIndex;
    load->recipe = recipes_[static_cast<std::size_t>(buildIndex)];
    load->where = "scene " + std::to_string(buildIndex) + " \"" + load->recipe.name + "\"";
    Tell([&] {
        if (observer_.stateChanged) observer_.stateChanged(buildIndex, SceneLoadState::Loading);
    });
    return load;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!Accepts(buildIndex, "LoadScene")) return;
    auto load = Begin(buildIndex);
    RunPreparation(load->recipe.Prepare, load->where, load->preparation);
    TakeUp(*load);
    Activate(std::move(load), false);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!Accepts(buildIndex, "LoadSceneAsync")) {
        auto refused = std::make_shared<AsyncOperation>();
        refused->refused_ = true;
        return refused;
    }
    pending_ = Begin(buildIndex);
    Load& load = *pending_;
    load.takeUpFrame = engine_.time().frameCount + 1;
    if constexpr (!kWorkers) {
        static bool told = false;
        if (!std::exchange(told, true)) Log::Info("scenes are prepared on the main thread: this build has no threads");
        RunPreparation(load.recipe.Prepare, load.where, load.preparation);
        return load.operation;
    }
    try {
        load.worker = std::thread(RunPreparation, load.recipe.Prepare, load.where, std::ref(load.preparation));
    } catch (const std::system_error& e) {
        Log::Error("no worker thread for " + load.where + " (" + e.what() + "): it is prepared on the main thread");
        RunPreparation(load.recipe.Prepare, load.where, load.preparation);
    }
    return load.operation;
}

void SceneManager::BeginFrame() {
    if (pending_) pending_->allowed = pending_->operation->allowSceneActivation;
}

void SceneManager::EndFrame() {
    if (!pending_) return;
    Load& load = *pending_;
    if (!load.prepared && engine_.time().frameCount >= load.takeUpFrame) {
        // Deterministic runs take the preparation up at a fixed frame, waiting for it there; the
        // desktop only once the worker is done, never holding up a frame.
        if (deterministic_ || load.preparation.finished.load(std::memory_order_acquire))
            TakeUp(load);
    }
    if (!load.prepared) {
        if (!deterministic_) SetProgress(load, kPrepared * load.preparation.fraction.load());
        return;
    }
    if (load.allowed) Activate(std::move(pending_), true);
}

void SceneManager::TakeUp(Load& load) {
    if (load.worker.joinable()) load.worker.join();
    for (const LogLine& line : load.preparation.lines) Log::Write(line.level, line.text);
    load.preparation.lines.clear();
    load.prepared = true;
    SetProgress(load, kPrepared);
}

void SceneManager::Activate(std::unique_ptr<Load> load, bool unloadAtOnce) {
    // Another load may be asked for from here on, by the new scene's Awake among others.
    pending_.reset();
    std::vector<Scene*> old;
    for (const auto& scene : engine_.scenes()) old.push_back(scene.get());
    for (Scene* scene : old) engine_.UnloadScene(*scene);
    if (unloadAtOnce) engine_.CarryOutDestruction();
    Scene& scene = engine_.CreateScene(load->recipe.name);
    if (load->recipe.Build)
        CallGuarded([&] { load->recipe.Build(scene, std::move(load->preparation.prepared)); },
                    [&] { return "building " + load->where; });
    load->operation->done_ = true;
    SetProgress(*load, 1.0f);
    Tell([&] {
        if (observer_.stateChanged) observer_.stateChanged(load->buildIndex, SceneLoadState::Activated);
    });
}

void SceneManager::SetProgress(Load& load, float progress) {
    if (progress == load.operation->progress_) return;
    load.operation->progress_ = progress;
    Tell([&] {
        if (observer_.progressChanged) observer_.progressChanged(load.buildIndex, progress);
    });
}

void SceneManager::Tell(const std::function<void()>& call) {
    CallGuarded(call, [] { return std::string("the scene load observer"); });
}

}  // namespace tuvik
