#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace tuvik {

class GameObject;

// Every scene object's place in 3D: a position, rotation and scale relative to its parent. World
// values are computed on demand from the parent chain, so they are right at once after any write.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::mat4 localToParent() const;
    glm::mat4 localToWorld() const;
    glm::mat4 worldToLocal() const;
    glm::vec3 position() const;  // in the world
    // The rotation in the world (the parents' rotations and this one; their scales left out), and
    // the local rotation that gives the object that world rotation under its present parents.
    glm::quat rotation() const;
    void SetRotation(glm::quat world);
    // The world direction of the object's local +Z and the world of a local point.
    glm::vec3 forward() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;

private:
    GameObject& owner_;
};

// Euler angles in degrees, the engine's convention: the rotation about x, then about y, then about
// z, each about the parent's axes (glm's). A rotation reads back as the triple whose y angle lies
// within 90 degrees of 0, each angle in [0, 360); the same rotation is also (x + 180, 180 - y,
// z + 180), which OtherEulerAngles gives (in the same range).
glm::quat EulerRotation(glm::vec3 degrees);
glm::vec3 EulerAngles(const glm::quat& rotation);
glm::vec3 OtherEulerAngles(glm::vec3 degrees);

}  // namespace tuvik
