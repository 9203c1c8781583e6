#pragma once
#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace tuvik {

// A picture the interface can show; the renderer finds its pixels by name (see Sprites).
struct Sprite {
    std::string name;
};

// An image element of the interface: the sprite it shows (overrideSprite, when set, is shown
// instead), tinted by `color`. The render system draws it stretched over the ScreenRect of its object.
class Image : public Component {
public:
    std::shared_ptr<const Sprite> sprite;
    std::shared_ptr<const Sprite> overrideSprite;
    glm::vec4 color{1.0f};
};

}  // namespace tuvik
