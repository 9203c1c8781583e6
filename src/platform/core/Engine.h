#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/CaptureBackend.h"
#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace tuvik {

class AudioMixer;
class AudioSource;
class Microphone;

struct EngineOptions {
    int fps = 25;                                  // the fixed frame rate of the headless loop
    std::uint32_t seed = 5489u;                    // seeds the process's random generator
    std::unique_ptr<CaptureBackend> microphone = nullptr;  // null: a silent room
};

// Runs frames: one deterministic step at a time, each in the order written in docs/engine.md.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& CreateScene(std::string name);
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }

    void Step();
    void RunFrames(int frames);

    int fps() const { return fps_; }
    const Time& time() const { return time_; }
    void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
    Application& application() { return application_; }

    // Delivered to every live component at the start of the next frame.
    void SetFocus(bool focused);
    void SetPaused(bool paused);

    // Destruction is carried out at the end of the frame, so handles and pointers taken during a
    // frame stay valid until it ends.
    void Destroy(GameObject& object);
    void Destroy(Component& component);

    Microphone& microphone() { return *microphone_; }
    AudioMixer& mixer();  // opened on first use
    // Receives every frame's mixed audio (interleaved stereo at kOutputRate).
    void SetAudioListener(std::function<void(std::span<const float>)> listener);
    static constexpr int kOutputRate = 44100;

private:
    friend class Component;
    friend class GameObject;
    friend class AudioSource;

    struct Invocation {
        double due;
        std::uint64_t order;
        std::weak_ptr<Component> target;
        const Component* key;
        std::string name;
        float repeat;  // < 0: once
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
    void Cancel(const Component& component, std::string_view name);
    void CancelAll(const Component& component);
    bool HasScheduled(const Component& component, std::string_view name) const;
    RoutineId Launch(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    void Resume(RoutineEntry& entry);
    bool RoutineDue(RoutineEntry& entry);
    void RegisterAudioSource(AudioSource& source);

    void StartPending();
    void UpdateAll();
    void RunDueInvocations();
    void ResumeRoutines();
    void MixAudio();
    void CarryOutDestruction();
    void DeliverApplicationEvents();
    template <class F>
    void ForEachLive(F&& f);

    int fps_;
    Time time_;
    Application application_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::weak_ptr<Component>> components_;  // creation order
    std::uint64_t nextCreationIndex_ = 1;
    std::vector<Invocation> invocations_;
    std::uint64_t nextInvocationOrder_ = 1;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    RoutineId nextRoutineId_ = 1;
    std::vector<std::weak_ptr<GameObject>> doomedObjects_;
    std::vector<std::weak_ptr<Component>> doomedComponents_;
    std::vector<std::function<void()>> pendingApplicationEvents_;
    std::unique_ptr<Microphone> microphone_;
    std::unique_ptr<AudioMixer> mixer_;
    std::vector<std::weak_ptr<Component>> audioSources_;
    std::function<void(std::span<const float>)> audioListener_;
    std::vector<float> silence_;
};

}  // namespace tuvik
