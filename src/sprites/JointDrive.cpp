#include "sprites/JointDrive.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace tuvik {

void JointDrive::Start() {
    if (!Setup()) SetEnabled(false);
}

void JointDrive::Update() {
    // A sample is taken only in a frame that begins with the timer run out; what it ran past by is
    // not carried over.
    if (timer_ > 0) {
        timer_ -= time().deltaTime;
        return;
    }
    // A joint destroyed since takes no sample.
    if (const GameObject* joint = jointGameObj.get()) {
        const glm::vec3 scale = joint->transform().localScale;
        const bool use[3] = {UseXComponent, UseYComponent, UseZComponent};
        for (int axis = 0; axis < 3; ++axis)
            if (use[axis]) Sample(axis, scale[axis]);
    }
    timer_ = frameRate > 0 ? 1.0f / static_cast<float>(frameRate) : 0.0f;
}

}  // namespace tuvik
