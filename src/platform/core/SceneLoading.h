#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tuvik {

class Engine;
class Scene;

// How a scene of the build is made, in two stages (docs/engine.md, "Scene loading").
struct SceneRecipe {
    using Progress = std::function<void(float fraction)>;

    std::string name;  // the name of the scene it makes
    // On a worker thread: reads and decodes what the scene needs (models, atlases, sounds),
    // reporting its own progress from 0 to 1. It must not touch the engine or anything in it.
    std::function<std::shared_ptr<const void>(const Progress& progress)> Prepare;
    // On the main thread, at activation: makes the scene's objects from what Prepare returned (null
    // when there is no Prepare or it failed).
    std::function<void(Scene& scene, std::shared_ptr<const void> prepared)> Build;
};

enum class SceneLoadState { Loading, Activated };

// A scene load as its caller sees it, on the main thread.
class AsyncOperation {
public:
    // Held back (false), the load stops at progress 0.9 once prepared; set true, it activates at
    // the end of a later frame than the one in which it was set.
    bool allowSceneActivation = true;

    // 0 to 0.9 while it is prepared, 0.9 once prepared, 1 once activated.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // The load was refused when asked for (an unknown build index, another load under way; the
    // error line says which): it never loads, and is never done.
    bool refused() const { return refused_; }

private:
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
    bool refused_ = false;
};

// Loads the scenes of the build by index, in single mode: when the new scene activates, every
// scene but the persistent one goes. One per engine (`engine.sceneManager()`); main thread only.
class SceneManager {
public:
    // For the app's event log. Told on the main thread; an observer that throws is one error line.
    struct Observer {
        std::function<void(int buildIndex, SceneLoadState state)> stateChanged;
        std::function<void(int buildIndex, float progress)> progressChanged;
    };

    SceneManager(Engine& engine, bool deterministic);
    // Waits for a preparation under way.
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // Index 0 is the start-up scene, 1 the main scene. A load under way keeps the recipe it began with.
    void SetBuildScenes(std::vector<SceneRecipe> recipes);
    // Prepares the scene on this thread and builds it at once; the scenes there were before it are
    // unloaded at the end of the frame, so that the caller's own object outlives the call.
    void LoadScene(int buildIndex);
    // Prepares the scene on a worker and activates it at the end of a later frame.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    void SetObserver(Observer observer);

private:
    friend class Engine;
    struct Load;

    // The engine's hooks: at the start of every frame, and at its end, after the destruction step.
    void BeginFrame();
    void EndFrame();

    bool Accepts(int buildIndex, const char* call);
    std::unique_ptr<Load> Begin(int buildIndex);
    void TakeUp(Load& load);
    void Activate(std::unique_ptr<Load> load, bool unloadAtOnce);
    void SetProgress(Load& load, float progress);
    void Tell(const std::function<void()>& call);

    Engine& engine_;
    bool deterministic_;
    std::vector<SceneRecipe> recipes_;
    Observer observer_;
    std::unique_ptr<Load> pending_;  // the load under way, if any
};

}  // namespace tuvik
