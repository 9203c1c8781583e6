#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace tuvik {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->destroying_) return false;
    return true;
}

void GameObject::Attach(std::shared_ptr<Component> component, bool enabled) {
    component->owner_ = this;
    component->enabled_ = enabled;
    components_.push_back(component);
    scene_->engine().Register(component);
    component->Refresh();
}

int GameObject::CallInvokables(std::string_view name, const std::function<std::string()>& where) {
    int found = 0;
    // Copies, because an operation may add components, or register operations (which would move
    // the one running).
    auto components = components_;
    for (auto& c : components) {
        const auto* operation = c->destroying_ ? nullptr : c->FindInvokable(name);
        if (!operation) continue;
        ++found;
        const std::function<void()> call = *operation;
        CallGuarded(call, where);
    }
    return found;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshSubtree();
}

void GameObject::RefreshSubtree() {
    // Copies, because a hook may add components or children while we walk.
    auto components = components_;
    for (auto& c : components) c->Refresh();
    auto children = children_;
    for (GameObject* child : children) child->RefreshSubtree();
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == parent_) return;
    if (parent && parent->scene_ != scene_) {
        Log::Error("SetParent: \"" + name_ + "\" and \"" + parent->name_ + "\" are in different scenes");
        return;
    }
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // an object cannot become its own ancestor
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    RefreshSubtree();
}

void GameObject::TearDown() {
    destroying_ = true;
    auto children = children_;
    for (GameObject* child : children) child->TearDown();
    auto components = components_;
    for (auto& c : components) c->Disable();
    for (auto& c : components) c->Finish();
}

void GameObject::SweepComponents() {
    std::erase_if(components_, [](const auto& c) { return c->destroying_; });
}

}  // namespace tuvik
