#pragma once
#include "tweens/AxisTween.h"

namespace tuvik {

// Scales an object one axis at a time. Its first run puts it at From. An enable clears nothing,
// so with AutoStart it plays by itself once in its life, not once per enable.
class ScaleAxisTween : public AxisTween {
public:
    ScaleAxisTween() : AxisTween(glm::vec3(1.0f)) {}

protected:
    void OnEnable() override {}
    void Start() override { gameObject().transform().localScale = From; }
    void Write(int axis, float value) override { gameObject().transform().localScale[axis] = value; }
};

}  // namespace tuvik
