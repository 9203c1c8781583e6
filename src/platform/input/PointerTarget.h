#pragma once
#include <optional>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Notification.h"
#include "platform/core/Ref.h"

namespace tuvik {

class GameObject;
struct Ray;

// Something the child can touch: an interface element (its RectTransform's rectangle), or a
// collider of the 3D scene (a body part of the character). Scenes bind its notifications to the
// operations it should call.
class PointerTarget : public Component {
public:
    enum class Layer { UI, World };

    Layer layer = Layer::World;
    Notification<> PointerDown;
    Notification<> PointerUp;
    Notification<> PointerClick;
    Notification<> PointerEnter;  // a held pointer came over it (first of all, when pressed on it)
    Notification<> PointerExit;   // ... and left it (last of all, when released)
    Notification<> PointerDrag;   // the pointer pressed on it moved
};

// The touchable volume of a World target on the same object: a sphere that rides on a bone (or on
// its own object when `bone` is empty), so the body parts follow the character's animation.
class SphereCollider : public Component {
public:
    Ref<GameObject> bone;
    glm::vec3 center{0.0f};  // in the bone's space
    float radius = 0.1f;     // in the bone's space, scaled by its largest world scale

    // The distance along the ray to the sphere's surface, or none when the ray misses it.
    std::optional<float> Raycast(const Ray& ray) const;
};

// The pointer path into the 3D scene, through the camera on its object. While no enabled
// raycaster is live, touches on World targets reach no one; UI targets do not depend on it.
class PhysicsRaycaster : public Component {};

}  // namespace tuvik
