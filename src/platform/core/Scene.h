#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"

namespace tuvik {

class Engine;

// A scene owns its objects, in creation order.
class Scene {
public:
    Scene(Engine& engine, std::string name);
    // Every object is torn down (OnDisable, OnDestroy), and so is every object that a hook creates
    // in this scene while that happens.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // First object of that name, or null.
    GameObject* Find(std::string_view name) const;
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

private:
    friend class Engine;
    // Drops every object that has been torn down, in one pass.
    void SweepDestroyed();
    // Hands a root object and everything under it to another scene.
    void MoveTo(GameObject& root, Scene& other);

    Engine* engine_;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_;
};

}  // namespace tuvik
