#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace tuvik {

glm::mat4 Camera::viewMatrix() const {
    // The view ignores the object's scale, as a lens would.
    const Transform& t = gameObject().transform();
    glm::mat4 world = t.localToWorld();
    for (int axis = 0; axis < 3; ++axis) {
        const float length = glm::length(glm::vec3(world[axis]));
        if (length > 0.0f) world[axis] /= length;
    }
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    const float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    return glm::perspective(fov, aspect > 0.0f ? aspect : 1.0f, nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const {
    const float width = std::max(screenSize.x, 1.0f), height = std::max(screenSize.y, 1.0f);
    const glm::vec2 ndc{2.0f * pixel.x / width - 1.0f, 1.0f - 2.0f * pixel.y / height};
    const glm::mat4 inverse = glm::inverse(projectionMatrix(width / height) * viewMatrix());
    glm::vec4 near = inverse * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 far = inverse * glm::vec4(ndc, 1.0f, 1.0f);
    near /= near.w;
    far /= far.w;
    return {glm::vec3(near), glm::normalize(glm::vec3(far - near))};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const {
    const glm::vec4 view = viewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = projectionMatrix(screenSize.x / std::max(screenSize.y, 1.0f)) * view;
    if (clip.w != 0.0f) clip /= clip.w;
    return {(clip.x + 1.0f) * 0.5f * screenSize.x, (1.0f - clip.y) * 0.5f * screenSize.y, -view.z};
}

Camera* Camera::main(Engine& engine) {
    for (const auto& scene : engine.scenes())
        for (const auto& object : scene->objects())
            if (auto* camera = object->GetComponent<Camera>(); camera && camera->isActiveAndEnabled()) return camera;
    return nullptr;
}

}  // namespace tuvik
