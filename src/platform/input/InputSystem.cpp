#include "platform/input/InputSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/PointerTarget.h"

namespace tuvik {
namespace {
template <class F>
void ForEachObject(Engine& engine, F&& f) {
    for (const auto& scene : engine.scenes())
        for (const auto& object : scene->objects()) f(*object);
    for (const auto& object : engine.persistentScene().objects()) f(*object);
}
}  // namespace

InputSystem& InputSystem::Of(Engine& engine) {
    if (auto* existing = engine.FindSystem<InputSystem>()) return *existing;
    return engine.AddSystem(std::make_unique<InputSystem>(engine));
}

void InputSystem::Tap(std::string objectName) { taps_.push_back(std::move(objectName)); }

void InputSystem::SetObserver(std::function<void(const std::string&, bool)> observer) {
    observer_ = std::move(observer);
}

PointerTarget* InputSystem::Reachable(const std::string& objectName) const {
    PointerTarget* target = nullptr;
    bool raycasting = false;
    ForEachObject(engine_, [&](GameObject& object) {
        if (auto* raycaster = object.GetComponent<PhysicsRaycaster>(); raycaster && raycaster->isActiveAndEnabled())
            raycasting = true;
        if (!target && object.name() == objectName)
            if (auto* t = object.GetComponent<PointerTarget>(); t && t->isActiveAndEnabled()) target = t;
    });
    if (target && target->layer == PointerTarget::Layer::World && !raycasting) return nullptr;
    return target;
}

void InputSystem::Input(const Time&) {
    auto taps = std::move(taps_);
    taps_.clear();
    for (const std::string& name : taps) {
        PointerTarget* target = Reachable(name);
        if (observer_) observer_(name, target != nullptr);
        if (!target) continue;
        // Held as a handle: a listener may destroy the target (destruction waits for the frame's
        // end anyway) or switch the raycaster off, which does not take back a touch already made.
        Ref<PointerTarget> held(target);
        target->PointerDown.Raise();
        if (held) held->PointerUp.Raise();
        if (held) held->PointerClick.Raise();
    }
}

}  // namespace tuvik
