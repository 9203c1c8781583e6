#include "platform/core/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace tuvik {

glm::mat4 Transform::localToParent() const {
    glm::mat4 m = glm::mat4_cast(localRotation);
    m[0] *= localScale.x;
    m[1] *= localScale.y;
    m[2] *= localScale.z;
    m[3] = glm::vec4(localPosition, 1.0f);
    return m;
}

glm::mat4 Transform::localToWorld() const {
    glm::mat4 m = localToParent();
    for (const GameObject* p = owner_.parent(); p; p = p->parent()) m = p->transform().localToParent() * m;
    return m;
}

glm::mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorld()[3]); }

glm::quat Transform::rotation() const {
    glm::quat q = localRotation;
    for (const GameObject* p = owner_.parent(); p; p = p->parent()) q = p->transform().localRotation * q;
    return q;
}

void Transform::SetRotation(glm::quat world) {
    const GameObject* parent = owner_.parent();
    localRotation = glm::normalize(parent ? glm::inverse(parent->transform().rotation()) * world : world);
}

glm::vec3 Transform::forward() const { return glm::normalize(glm::vec3(localToWorld() * glm::vec4(0, 0, 1, 0))); }

glm::vec3 Transform::TransformPoint(glm::vec3 local) const { return glm::vec3(localToWorld() * glm::vec4(local, 1.0f)); }

namespace {
glm::vec3 Wrapped(glm::vec3 degrees) {
    for (int i = 0; i < 3; ++i) {
        float a = std::fmod(degrees[i], 360.0f);
        if (a < 0) a += 360.0f;
        degrees[i] = a >= 360.0f ? 0.0f : a;  // a tiny negative angle rounds up to 360
    }
    return degrees;
}
}  // namespace

glm::quat EulerRotation(glm::vec3 degrees) { return glm::quat(glm::radians(degrees)); }

glm::vec3 EulerAngles(const glm::quat& rotation) { return Wrapped(glm::degrees(glm::eulerAngles(rotation))); }

glm::vec3 OtherEulerAngles(glm::vec3 degrees) {
    return Wrapped({degrees.x + 180.0f, 180.0f - degrees.y, degrees.z + 180.0f});
}

}  // namespace tuvik
