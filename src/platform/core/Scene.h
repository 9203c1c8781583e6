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
    ~Scene();  // every object is torn down (OnDisable, OnDestroy)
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
    void Remove(GameObject& object);

    Engine* engine_;
    std::string name_;
    std::vector<std::shared_ptr<GameObject>> objects_;
};

}  // namespace tuvik
