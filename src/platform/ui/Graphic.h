#pragma once
#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace tuvik {

class Animator;

// What an interface element shows: drawn in its RectTransform's rectangle, tinted by `color`. A
// raycast target takes the pointer where it is drawn (the press goes to the nearest PointerTarget
// on its object or above it), so it hides whatever lies below it from the pointer.
class Graphic : public Component {
public:
    glm::vec4 color{1.0f};
    bool raycastTarget = true;

protected:
    // A subclass that overrides this calls it first.
    void OnEnable() override { OnDrawingStateInvalidated(); }
    // What it shows must be worked out anew: raised at once, while it is live, when it is enabled and
    // when what it shows changes (an image's sprite), for graphics that place or size themselves by it.
    virtual void OnDrawingStateInvalidated() {}
    // An animator has written its animated properties (its sprite, its colour) in this step: raised
    // once a step that wrote any, after every layer's, while it is live, for graphics that place
    // themselves by them.
    // A subclass that overrides this calls it first.
    virtual void OnAnimatedPropertiesApplied() {}

private:
    friend class Animator;
};

}  // namespace tuvik
