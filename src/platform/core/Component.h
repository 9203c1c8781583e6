#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Guard.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace tuvik {

class Engine;
class GameObject;
struct Time;

using RoutineId = std::uint64_t;

// How a scene adds a component with authored values: `settings` runs on the new component before
// its Awake (as a scene loader applies what the editor stored), and `enabled` says whether it
// starts enabled.
template <class T>
struct Authored {
    std::function<void(T&)> settings;
    bool enabled = true;
};

// A piece of behaviour on a scene object. Settings are public fields of the subclass; the engine
// calls the lifecycle hooks below (see docs/engine.md for their order within a frame). A hook that
// throws ends with one error line and the frame goes on.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Engine& engine() const;
    const Time& time() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const { return live_; }

    // Delayed calls by name: the name is bound once to one of the component's own operations.
    // They run while the component exists, whatever its enabled state.
    template <class T>
    void RegisterInvokable(std::string name, void (T::*operation)()) {
        T* self = static_cast<T*>(this);
        invokables_.push_back({std::move(name), [self, operation] { (self->*operation)(); }});
    }
    void Invoke(std::string_view name, float delaySeconds);
    void InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds);
    void CancelInvoke(std::string_view name);  // drops every pending call of that name
    void CancelInvoke();                       // drops all of this component's pending calls
    bool IsInvoking(std::string_view name) const;

    // Accepted while the component is enabled on an active object, from its Awake on. Routines stop
    // for good when the component is disabled or destroyed.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

private:
    friend class GameObject;
    friend class Engine;

    struct Invokable {
        std::string name;
        std::function<void()> call;
    };
    const std::function<void()>* FindInvokable(std::string_view name) const;
    bool ObjectActive() const;
    // Brings the live state in line with enabled/active/destroyed, calling Awake, OnEnable, OnDisable.
    void Refresh();
    // Destruction: disabled (OnDisable if live), its calls cancelled, then OnDestroy if it woke.
    void Disable();
    void Finish();
    void TearDown();
    template <class F>
    void CallHook(F&& hook, const char* name) {
        CallGuarded(hook, [&] { return Describe(name); });
    }
    std::string Describe(const char* hook) const;

    GameObject* owner_ = nullptr;
    std::uint64_t creationIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool awakening_ = false;
    bool live_ = false;
    bool started_ = false;
    bool destroying_ = false;
    std::vector<Invokable> invokables_;
    std::vector<std::uint64_t> pendingInvocations_;  // the engine's ids of this component's calls
};

}  // namespace tuvik
