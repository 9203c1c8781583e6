#pragma once
#include <memory>

#include <glm/vec4.hpp>

#include "platform/ui/Graphic.h"

namespace tuvik {

struct Texture;

// An interface element showing a window of a texture stretched over its rectangle: `uvRect` is
// x, y, width and height as fractions of the texture, from its top-left.
class RawImage : public Graphic {
public:
    std::shared_ptr<const Texture> texture;
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace tuvik
