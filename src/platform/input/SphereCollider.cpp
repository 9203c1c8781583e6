#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/Camera.h"

namespace tuvik {

std::optional<float> SphereCollider::Raycast(const Ray& ray) const {
    const GameObject* holder = bone ? bone.get() : &gameObject();
    const glm::mat4 world = holder->transform().localToWorld();
    const glm::vec3 c = glm::vec3(world * glm::vec4(center, 1.0f));
    const float scale = std::max({glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])),
                                  glm::length(glm::vec3(world[2]))});
    const float r = radius * scale;
    // |o + t d - c|^2 = r^2 with |d| = 1.
    const glm::vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    const float q = glm::dot(oc, oc) - r * r;
    const float discriminant = b * b - q;
    if (!(discriminant >= 0.0f)) return std::nullopt;
    const float root = std::sqrt(discriminant);
    float t = -b - root;
    if (t < 0.0f) t = -b + root;  // the ray starts inside
    if (t < 0.0f) return std::nullopt;
    return t;
}

}  // namespace tuvik
