#include "platform/core/Component.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Notification.h"
#include "platform/core/Scene.h"

namespace tuvik {

std::string DescribeListener(const Component* target) {
    return "a listener on \"" + (target ? target->gameObject().name() : std::string("?")) + "\"";
}

Engine& Component::engine() const { return owner_->scene().engine(); }
const Time& Component::time() const { return engine().time(); }

std::string Component::Describe(const char* hook) const {
    return std::string(hook) + " on \"" + owner_->name() + "\"";
}

void Component::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Refresh();
}

bool Component::ObjectActive() const { return owner_->activeInHierarchy() && !destroying_; }

void Component::Refresh() {
    const bool wakes = ObjectActive() && !awoken_;
    if (wakes) {
        awoken_ = true;
        awakening_ = true;
        CallHook([&] { Awake(); }, "Awake");
        awakening_ = false;
    }
    // Decided from the state as it is now: Awake may have disabled this component or deactivated
    // its object, and a hook called from inside has already brought everything in line.
    const bool shouldLive = enabled_ && ObjectActive();
    if (shouldLive && !live_) {
        live_ = true;
        CallHook([&] { OnEnable(); }, "OnEnable");
    } else if (!shouldLive && live_) {
        live_ = false;
        StopAllRoutines();
        CallHook([&] { OnDisable(); }, "OnDisable");
    } else if (!shouldLive && wakes) {
        StopAllRoutines();  // started in an Awake that then disabled its component
    }
}

void Component::Disable() {
    destroying_ = true;
    Refresh();
}

void Component::Finish() {
    CancelInvoke();
    if (awoken_) CallHook([&] { OnDestroy(); }, "OnDestroy");  // one that never woke has nothing to undo
}

void Component::TearDown() {
    Disable();
    Finish();
}

const std::function<void()>* Component::FindInvokable(std::string_view name) const {
    for (const auto& i : invokables_)
        if (i.name == name) return &i.call;
    return nullptr;
}

void Component::Invoke(std::string_view name, float delaySeconds) {
    engine().Schedule(*this, name, delaySeconds, -1);
}

void Component::InvokeRepeating(std::string_view name, float delaySeconds, float repeatSeconds) {
    // A repeat of zero would run the call for ever within one frame; one frame is the shortest.
    engine().Schedule(*this, name, delaySeconds, repeatSeconds > 0 || !std::isfinite(repeatSeconds) ? repeatSeconds : 0);
}

void Component::CancelInvoke(std::string_view name) { engine().Cancel(*this, name); }
void Component::CancelInvoke() { engine().CancelAll(*this); }
bool Component::IsInvoking(std::string_view name) const { return engine().HasScheduled(*this, name); }

RoutineId Component::StartRoutine(Routine routine) {
    const bool enabledNow = live_ || (awakening_ && enabled_ && ObjectActive());
    if (!enabledNow) {
        Log::Error("a routine cannot start on a component that is disabled or inactive");
        return 0;
    }
    return engine().Launch(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { engine().Stop(id); }
void Component::StopAllRoutines() { engine().StopAll(*this); }

}  // namespace tuvik
