#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace tuvik {

Scene::Scene(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

Scene::~Scene() {
    for (auto& o : objects_)
        if (!o->parent_ && !o->destroying_) o->TearDown();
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

void Scene::Remove(GameObject& object) {
    auto children = object.children_;
    for (GameObject* child : children) Remove(*child);
    if (object.parent_) std::erase(object.parent_->children_, &object);
    object.parent_ = nullptr;
    std::erase_if(objects_, [&](const auto& o) { return o.get() == &object; });
}

}  // namespace tuvik
