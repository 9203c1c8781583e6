#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace tuvik {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() {
    // By index, re-reading the size: a hook may create objects here while we walk, and they are torn
    // down in turn. The copy keeps the object alive while the vector grows under it.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        auto object = objects_[i];
        if (!object->destroying_) object->TearDown();
    }
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    objects_.push_back(std::make_shared<GameObject>(*this, std::move(name)));
    GameObject& object = *objects_.back();
    if (parent) object.SetParent(parent);
    return object;
}

GameObject* Scene::Find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o->name() == name && !o->destroying_) return o.get();
    return nullptr;
}

void Scene::SweepDestroyed() {
    // A destroyed object's children are destroyed with it, so only parents that live on need their
    // lists mended.
    std::vector<GameObject*> parents;
    for (const auto& o : objects_)
        if (o->destroying_ && o->parent_ && !o->parent_->destroying_) parents.push_back(o->parent_);
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (GameObject* parent : parents)
        std::erase_if(parent->children_, [](const GameObject* child) { return child->destroying_; });
    std::erase_if(objects_, [](const auto& o) { return o->destroying_; });
}

void Scene::MoveTo(GameObject& root, Scene& other) {
    if (&other == this) return;
    std::vector<GameObject*> subtree{&root};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (GameObject* child : subtree[i]->children_) subtree.push_back(child);
    for (GameObject* o : subtree) o->scene_ = &other;
    // Kept in creation order in both scenes.
    auto moved = std::stable_partition(objects_.begin(), objects_.end(),
                                       [&](const auto& o) { return o->scene_ == this; });
    other.objects_.insert(other.objects_.end(), std::make_move_iterator(moved), std::make_move_iterator(objects_.end()));
    objects_.erase(moved, objects_.end());
}

}  // namespace tuvik
