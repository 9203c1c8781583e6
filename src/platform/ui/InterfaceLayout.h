#pragma once
#include <memory>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/FrameSystem.h"

namespace tuvik {

class Component;
class Engine;

// A component that wants to hear when the rectangle of the interface element it sits on changes size.
class RectSizeListener {
public:
    virtual void OnRectTransformDimensionsChange() = 0;

protected:
    ~RectSizeListener() = default;
};

// Tells the watched components of their elements' size changes, once a frame in its Layout slot
// (after the tweens, so every change of the frame is in): each live one whose element's rectangle is
// another size than at the last look, in the order they were watched. A size changed by a listener is
// heard at the next frame's look, never from inside a call; the first look only takes the size in.
// Installed on first use.
class InterfaceLayout final : public FrameSystem {
public:
    static InterfaceLayout& Of(Engine& engine);

    // From now on `listener` hears of the size changes of `component`'s element (its object's
    // RectTransform; nothing while it has none). Both are the same object, seen through its two bases.
    void Watch(Component& component, RectSizeListener& listener);

    void Layout(const Time& time) override;

private:
    struct Watched {
        std::weak_ptr<Component> component;
        RectSizeListener* listener;
        glm::vec2 size{0.0f};
        bool measured = false;
    };
    std::vector<Watched> watched_;
};

}  // namespace tuvik
