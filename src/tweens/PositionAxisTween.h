#pragma once
#include "tweens/AxisTween.h"

namespace tuvik {

class RectTransform;

// Moves an object's local position one axis at a time. Every enable puts it at From. On an interface
// element, which the layout places by its anchored position alone, x and y are that position (z, which
// the interface does not read, stays the transform's).
class PositionAxisTween : public AxisTween {
public:
    PositionAxisTween() : AxisTween(glm::vec3(0.0f)) {}

    // PlayTween when true, ReverseTween when false.
    void PlayToggle(bool value);

protected:
    void OnEnable() override;
    void Write(int axis, float value) override;

private:
    Cached<RectTransform> element_;  // taken at enable: an element stays one
};

}  // namespace tuvik
