#pragma once
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace tuvik {

class GameObject;

// What drives a model's textures or blend shapes from a joint of its skeleton: the clips animate the
// joint's local scale, and each axis in use is read as a control value, sampled `frameRate` times a
// second (every frame for a rate of 0 or less). The first run sets it up; when that fails it
// disables itself and never samples.
class JointDrive : public Component {
public:
    int frameRate = 30;
    Ref<GameObject> jointGameObj;
    bool UseXComponent = true;
    bool UseYComponent = false;
    bool UseZComponent = false;

protected:
    void Start() override;
    void Update() override;

    virtual bool Setup() = 0;
    // Axis 0, 1, 2 (X, Y, Z) read from the joint, in that order, for each axis in use.
    virtual void Sample(int axis, float value) = 0;

private:
    float timer_ = 0;  // seconds to the next sample
};

}  // namespace tuvik
