#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace tuvik {

class Engine;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
};

// A perspective view from its object, looking down the object's local -Z with +Y up.
class Camera : public Component {
public:
    float fieldOfView = 30.0f;  // vertical, in degrees
    float nearClipPlane = 0.1f;
    float farClipPlane = 50.0f;
    glm::vec4 backgroundColor{0.93f, 0.96f, 1.0f, 1.0f};

    glm::mat4 viewMatrix() const;
    glm::mat4 projectionMatrix(float aspect) const;
    // The ray through a pixel of a screen of that size (pixels, y down from the top-left).
    Ray ScreenPointToRay(glm::vec2 pixel, glm::vec2 screenSize) const;
    // Where a world point lands on such a screen (pixels, y down); z is its depth in front.
    glm::vec3 WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const;

    // The first live camera of the running scenes, or null.
    static Camera* main(Engine& engine);
};

}  // namespace tuvik
