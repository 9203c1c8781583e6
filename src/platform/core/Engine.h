#pragma once
#include <cstdint>
#include <memory>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/FrameSystem.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace tuvik {

class SceneManager;

struct EngineOptions {
    int fps = 25;                              // the fixed frame rate of the headless loop
    std::uint32_t seed = Random::kDefaultSeed;  // seeds the process's random generator
    // A scene's preparation is taken up at a fixed frame, the engine waiting for its worker there,
    // so that every run gives the same frames (headless runs, tests). The desktop turns it off: its
    // frames never wait for a worker.
    bool deterministicLoads = true;
};

// Runs frames: one deterministic step at a time, each in the order written in docs/engine.md.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that runs now (the one constructed last, while it lives), or null. Process-wide
    // managers reach their scene objects through it.
    static Engine* running();

    Scene& CreateScene(std::string name);
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    // Objects that survive scene loads. Created on first use; torn down last.
    Scene& persistentScene();
    // Every object of the scenes, then of the persistent scene, in the order they hold them.
    template <class F>
    void ForEachObject(F&& f) {
        for (const auto& scene : scenes_)
            for (const auto& object : scene->objects()) f(*object);
        for (const auto& object : persistentScene().objects()) f(*object);
    }
    // Moves a root object, with everything under it, into the persistent scene.
    void DontDestroyOnLoad(GameObject& object);
    // Tears the scene down (every object's OnDisable, then OnDestroy) at the end of the frame.
    void UnloadScene(Scene& scene);
    // Loads the scenes of the build by index (platform/core/SceneLoading.h).
    SceneManager& sceneManager() { return *sceneManager_; }

    // Systems are owned by the engine and live until after the last scene is torn down.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system) {
        T& ref = *system;
        systems_.push_back(std::move(system));
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        for (const auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    void Step();
    void RunFrames(int frames);

    int fps() const { return fps_; }
    const Time& time() const { return time_; }
    // Negative scales are 0; a scale that is not a finite number is refused with an error line.
    void SetTimeScale(float scale);
    Application& application() { return application_; }

    // Delivered to every live component at the start of the next frame.
    void SetFocus(bool focused);
    void SetPaused(bool paused);

    // Destruction is carried out at the end of the frame, so handles and pointers taken during a
    // frame stay valid until it ends.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

private:
    friend class Component;
    friend class GameObject;
    friend class SceneManager;

    using InvocationId = std::uint64_t;
    struct Invocation {
        double due;
        std::uint64_t order;       // ties between equal due times go by scheduling order
        std::weak_ptr<Component> target;
        // Shared, so that running a repeating call copies no string (a name is often past the
        // in-place length).
        std::shared_ptr<const std::string> name;
        double repeat;             // < 0: once
        std::size_t slot;          // index in the target's pendingInvocations_
    };
    // An entry of the due-time queue; it is stale once its call is gone or has been rescheduled.
    struct Due {
        double due;
        std::uint64_t order;
        InvocationId id;
        bool operator>(const Due& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    struct RoutineEntry {
        RoutineId id;
        Routine::Handle handle;
        const Component* owner;
        int suspendedInFrame = 0;
        double due = 0;
        bool running = false;
        bool stopped = false;
    };

    void Register(const std::shared_ptr<Component>& component);
    void Schedule(Component& component, std::string_view name, float delay, float repeat);
    void Cancel(Component& component, std::string_view name);
    void CancelAll(Component& component);
    bool HasScheduled(const Component& component, std::string_view name) const;
    void Unschedule(InvocationId id);
    RoutineId Launch(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    void Resume(RoutineEntry& entry);
    bool RoutineDue(RoutineEntry& entry);

    void AdvanceTime();
    void StartPending();
    void UpdateAll();
    void RunDueInvocations();
    void ResumeRoutines();
    template <class Slot>
    void RunSystems(Slot slot);
    void CarryOutDestruction();
    void DeliverApplicationEvents();
    template <class F>
    void ForEachLive(F&& f);

    int fps_;
    Time time_;
    double scaledTimeBase_ = 0;  // scaled time at the end of frame timeScaleFrame_
    int timeScaleFrame_ = 0;     // the last frame before the current time scale took effect
    Application application_;
    Engine* previousRunning_;
    // Declared before the scenes: systems outlive every component's last hook.
    std::vector<std::unique_ptr<FrameSystem>> systems_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistentScene_;
    std::vector<Scene*> scenesToUnload_;
    std::unique_ptr<SceneManager> sceneManager_;  // goes last: the scenes' last hooks may still reach it
    std::vector<std::weak_ptr<Component>> components_;  // creation order
    std::uint64_t nextCreationIndex_ = 1;
    std::unordered_map<InvocationId, Invocation> invocations_;
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> dueQueue_;
    std::vector<Due> deferred_;  // scheduled during this frame's calls: they wait for the next frame
    InvocationId nextInvocationId_ = 1;
    std::uint64_t nextInvocationOrder_ = 1;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineId nextRoutineId_ = 1;
    std::vector<std::weak_ptr<GameObject>> doomedObjects_;
    std::vector<std::weak_ptr<Component>> doomedComponents_;
    struct ApplicationEvent {
        bool focus;  // else pause
        bool value;
    };
    std::vector<ApplicationEvent> pendingApplicationEvents_;
};

}  // namespace tuvik
