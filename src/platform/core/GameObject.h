#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace tuvik {

class Scene;

// A scene object: owns its components, has a parent (in the same scene) and children.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Awake (and OnEnable) run inside this call when the object is active in the hierarchy;
    // otherwise they wait until it is activated. The arguments go to T's constructor.
    template <class T, class... A>
    T& AddComponent(A&&... args) {
        auto component = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *component;
        Attach(std::move(component), true);
        return ref;
    }
    // The same, with authored settings applied before Awake and the enabled state chosen.
    template <class T>
    T& AddComponent(Authored<T> authored) {
        auto component = std::make_shared<T>();
        T& ref = *component;
        component->owner_ = this;
        if (authored.settings) authored.settings(ref);
        Attach(std::move(component), authored.enabled);
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    // This object first, then its children depth first.
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (GameObject* child : children_)
            if (auto* t = child->GetComponentInChildren<T>()) return t;
        return nullptr;
    }

    // Calls the operation registered under `name` (Component::RegisterInvokable) at once on each of
    // its components that has one, in the order they were added, whatever their enabled state, but
    // not on those being destroyed: how a clip's events reach the object it animates. Each call is
    // guarded, `where()` naming it in the error line. Returns how many components had one.
    int CallInvokables(std::string_view name, const std::function<std::string()>& where);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Within the object's own scene; an object of another scene, or one that would become its own
    // ancestor, is refused.
    void SetParent(GameObject* parent);

private:
    friend class Scene;
    friend class Engine;
    friend class Component;

    void Attach(std::shared_ptr<Component> component, bool enabled);
    void RefreshSubtree();
    // Disables and destroys everything under this object, then its own components (every
    // OnDisable, then every OnDestroy). The scene removes them afterwards.
    void TearDown();
    void SweepComponents();  // drops the components torn down on their own

    Scene* scene_;
    std::string name_;
    Transform transform_{*this};
    bool activeSelf_ = true;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

}  // namespace tuvik
