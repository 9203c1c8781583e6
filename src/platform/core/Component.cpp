#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tuvik {

Engine& Component::engine() const { return owner_->scene().engine(); }
const Time& Component::time() const { return engine().time(); }

void Component::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Refresh();
}

void Component::Refresh() {
    const bool objectActive = owner_->activeInHierarchy() && !destroying_;
    if (objectActive && !awoken_) {
        awoken_ = true;
        Awake();
    }
    const bool shouldLive = enabled_ && objectActive;
    if (shouldLive && !live_) {
        live_ = true;
        OnEnable();
    } else if (!shouldLive && live_) {
        live_ = false;
        StopAllRoutines();
        OnDisable();
    }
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
    engine().Schedule(*this, name, delaySeconds, repeatSeconds > 0 ? repeatSeconds : 0);
}

void Component::CancelInvoke(std::string_view name) { engine().Cancel(*this, name); }
void Component::CancelInvoke() { engine().CancelAll(*this); }
bool Component::IsInvoking(std::string_view name) const { return engine().HasScheduled(*this, name); }

RoutineId Component::StartRoutine(Routine routine) {
    if (!live_) {
        Log::Error("a routine cannot start on a component that is disabled or inactive");
        return 0;
    }
    return engine().Launch(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) { engine().Stop(id); }
void Component::StopAllRoutines() { engine().StopAll(*this); }

}  // namespace tuvik
