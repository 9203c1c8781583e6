#pragma once
#include "platform/core/Component.h"
#include "platform/core/Notification.h"

namespace tuvik {

// Something the child can touch: a UI element, or a collider of the 3D scene (a body part of the
// character). Scenes bind its notifications to the operations it should call.
class PointerTarget : public Component {
public:
    enum class Layer { UI, World };

    Layer layer = Layer::World;
    Notification<> PointerDown;
    Notification<> PointerUp;
    Notification<> PointerClick;
};

// The pointer path into the 3D scene. While no enabled raycaster is live, touches on World
// targets reach no one; UI targets do not depend on it.
class PhysicsRaycaster : public Component {};

}  // namespace tuvik
