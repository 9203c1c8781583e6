#include "platform/input/InputSystem.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/Camera.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Interface.h"
#include "platform/ui/RectTransform.h"

namespace tuvik {
namespace {

PhysicsRaycaster* LiveRaycaster(Engine& engine) {
    PhysicsRaycaster* found = nullptr;
    engine.ForEachObject([&](GameObject& object) {
        if (auto* raycaster = object.GetComponent<PhysicsRaycaster>(); !found && raycaster && raycaster->isActiveAndEnabled())
            found = raycaster;
    });
    return found;
}
}  // namespace

bool IsKeyName(std::string_view name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

InputSystem& InputSystem::Of(Engine& engine) {
    if (auto* existing = engine.FindSystem<InputSystem>()) return *existing;
    return engine.AddSystem(std::make_unique<InputSystem>(engine));
}

void InputSystem::Tap(std::string objectName) { events_.push_back({Event::Kind::Tap, std::move(objectName)}); }
void InputSystem::PointerDown(glm::vec2 pixel) { events_.push_back({Event::Kind::Down, {}, pixel}); }
void InputSystem::PointerMove(glm::vec2 pixel) { events_.push_back({Event::Kind::Move, {}, pixel}); }
void InputSystem::PointerUp(glm::vec2 pixel) { events_.push_back({Event::Kind::Up, {}, pixel}); }
void InputSystem::Press(std::string objectName) { events_.push_back({Event::Kind::Down, std::move(objectName)}); }
void InputSystem::Slide(std::string objectName) { events_.push_back({Event::Kind::Move, std::move(objectName)}); }
void InputSystem::Release() { events_.push_back({Event::Kind::Release, {}}); }

PointerTarget* InputSystem::NamedTarget(const std::string& objectName) const {
    PointerTarget* target = nullptr;
    engine_.ForEachObject([&](GameObject& object) {
        if (!target && object.name() == objectName)
            if (auto* t = object.GetComponent<PointerTarget>(); t && t->isActiveAndEnabled()) target = t;
    });
    return target;
}

std::optional<glm::vec2> InputSystem::PlaceOf(const PointerTarget& target) const {
    const GameObject& object = target.gameObject();
    if (const auto* rect = object.GetComponent<RectTransform>(); rect && rect->canvas()) {
        const UiRect on = rect->screenRect(screenSize());
        return on.min + on.size * 0.5f;
    }
    const auto* collider = object.GetComponent<SphereCollider>();
    const Camera* camera = Camera::main(engine_);
    if (!collider || !camera) return std::nullopt;
    const GameObject* holder = collider->bone ? collider->bone.get() : &object;
    return glm::vec2(camera->WorldToScreenPoint(holder->transform().TransformPoint(collider->center), screenSize()));
}

bool InputSystem::OnScreen(glm::vec2 pixel) const {
    const glm::vec2 screen = screenSize();
    return pixel.x >= 0 && pixel.y >= 0 && pixel.x < screen.x && pixel.y < screen.y;
}

std::optional<glm::vec2> InputSystem::CentreOf(const std::string& objectName) const {
    const PointerTarget* target = NamedTarget(objectName);
    const auto centre = target ? PlaceOf(*target) : std::nullopt;
    return centre && OnScreen(*centre) ? centre : std::nullopt;
}

void InputSystem::Key(std::string name) { events_.push_back({Event::Kind::Key, std::move(name)}); }

bool InputSystem::GetKeyDown(std::string_view name) const {
    return std::find(keysDown_.begin(), keysDown_.end(), name) != keysDown_.end();
}

void InputSystem::AddKeyTaker(Component& owner, std::function<bool(const std::string&)> take) {
    keyTakers_.push_back({Ref<Component>(owner), std::move(take)});
}

void InputSystem::RemoveKeyTakers(Component& owner) {
    std::erase_if(keyTakers_, [&](const KeyTaker& t) { return t.owner.get() == &owner; });
}

bool InputSystem::Taken(const std::string& key) {
    std::erase_if(keyTakers_, [](const KeyTaker& t) { return t.owner.expired(); });
    // A copy: a taker may add or remove takers (closing its layer, say).
    const auto takers = keyTakers_;
    for (auto it = takers.rbegin(); it != takers.rend(); ++it) {
        Component* owner = it->owner.get();
        if (!owner || !owner->isActiveAndEnabled()) continue;
        bool taken = false;
        CallGuarded([&] { taken = it->take(key); },
                    [&] { return "the key taker on \"" + owner->gameObject().name() + "\" (key \"" + key + "\")"; });
        if (taken) return true;
    }
    return false;
}

glm::vec2 InputSystem::screenSize() const { return glm::vec2(engine_.application().screenSize); }

void InputSystem::SetObserver(std::function<void(const std::string&, bool)> observer) {
    observer_ = std::move(observer);
}

PointerTarget* InputSystem::Reachable(const std::string& objectName) const {
    PointerTarget* target = NamedTarget(objectName);
    if (!target) return nullptr;
    if (target->layer == PointerTarget::Layer::World && !LiveRaycaster(engine_)) return nullptr;
    // A control slid off the screen is out of the finger's reach; a target with no place is not.
    if (const auto place = PlaceOf(*target); place && !OnScreen(*place)) return nullptr;
    return target;
}

PointerTarget* InputSystem::TargetAt(glm::vec2 pixel) const {
    // What lies beyond the screen's edges (slid off it, or never on it) is out of reach.
    if (!OnScreen(pixel)) return nullptr;
    // The interface first, topmost first: the first element under the pointer that takes it (a UI
    // target, or a graphic that is a raycast target) gets the press, through the nearest UI target
    // on it or above it; with none there, it still hides the scene behind.
    const auto elements = InterfaceInDrawOrder(engine_);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        GameObject& object = (*it)->gameObject();
        auto* target = object.GetComponent<PointerTarget>();
        const bool takesTarget = target && target->layer == PointerTarget::Layer::UI && target->isActiveAndEnabled();
        auto* graphic = object.GetComponent<Graphic>();
        const bool takesGraphic = graphic && graphic->raycastTarget && graphic->isActiveAndEnabled();
        if ((!takesTarget && !takesGraphic) || !CanvasGroup::BlocksRaycastsAt(object) ||
            !(*it)->screenRect(screenSize()).Contains(pixel))
            continue;
        for (GameObject* up = &object; up; up = up->parent())
            if (auto* t = up->GetComponent<PointerTarget>(); t && t->layer == PointerTarget::Layer::UI && t->isActiveAndEnabled())
                return t;
        return nullptr;
    }

    PhysicsRaycaster* raycaster = LiveRaycaster(engine_);
    if (!raycaster) return nullptr;
    const Camera* camera = raycaster->gameObject().GetComponent<Camera>();
    if (!camera) camera = Camera::main(engine_);
    if (!camera) return nullptr;
    const Ray ray = camera->ScreenPointToRay(pixel, screenSize());
    PointerTarget* nearest = nullptr;
    float best = 0.0f;
    engine_.ForEachObject([&](GameObject& object) {
        auto* target = object.GetComponent<PointerTarget>();
        auto* collider = object.GetComponent<SphereCollider>();
        if (!target || !collider || target->layer != PointerTarget::Layer::World || !target->isActiveAndEnabled() ||
            !collider->isActiveAndEnabled())
            return;
        if (auto distance = collider->Raycast(ray); distance && (!nearest || *distance < best)) {
            nearest = target;
            best = *distance;
        }
    });
    return nearest;
}

bool InputSystem::Place(const Event& event) {
    if (event.name.empty()) {
        pointer_ = event.pixel;
        return true;
    }
    const auto centre = CentreOf(event.name);
    if (centre) pointer_ = *centre;
    return centre.has_value();
}

void InputSystem::Hover(PointerTarget* target) {
    if (hovered_.get() == target) return;
    Ref<PointerTarget> left = hovered_;
    hovered_ = Ref<PointerTarget>(target);
    if (PointerTarget* old = left.get()) old->PointerExit.Raise();
    if (PointerTarget* now = hovered_.get()) now->PointerEnter.Raise();
}

void InputSystem::Input(const Time&) {
    auto events = std::move(events_);
    events_.clear();
    keysDown_.clear();
    for (const Event& event : events) {
        switch (event.kind) {
            case Event::Kind::Tap: {
                PointerTarget* target = Reachable(event.name);
                if (observer_) observer_(event.name, target != nullptr);
                if (!target) break;
                // Held as a handle: a listener may destroy the target (destruction waits for the
                // frame's end anyway) or switch the raycaster off, which does not take back a touch
                // already made.
                Ref<PointerTarget> held(target);
                target->PointerDown.Raise();
                if (held) held->PointerUp.Raise();
                if (held) held->PointerClick.Raise();
                break;
            }
            case Event::Kind::Down: {
                if (!Place(event)) break;
                held_ = true;
                Hover(TargetAt(pointer_));
                pressed_ = Ref<PointerTarget>(TargetAt(pointer_));
                if (PointerTarget* target = pressed_.get()) target->PointerDown.Raise();
                break;
            }
            case Event::Kind::Move: {
                if (!Place(event)) break;
                if (!held_) break;  // the one pointer is followed while it is held
                Hover(TargetAt(pointer_));
                if (PointerTarget* target = pressed_.get()) target->PointerDrag.Raise();
                break;
            }
            case Event::Kind::Release:
            case Event::Kind::Up: {
                if (event.kind == Event::Kind::Up) pointer_ = event.pixel;
                held_ = false;
                Ref<PointerTarget> pressed = pressed_;
                pressed_.reset();
                if (PointerTarget* target = pressed.get()) {
                    const bool over = TargetAt(pointer_) == target;
                    target->PointerUp.Raise();
                    if (observer_ && pressed) observer_(pressed->gameObject().name(), over);
                    if (over && pressed) pressed->PointerClick.Raise();
                }
                Hover(nullptr);
                break;
            }
            case Event::Kind::Key:
                if (Taken(event.name)) break;
                keysDown_.push_back(event.name);
                KeyPressed.Raise(event.name);
                break;
        }
    }
}

}  // namespace tuvik
