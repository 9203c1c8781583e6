#pragma once
#include <memory>
#include <string>

#include "platform/ui/Graphic.h"

namespace tuvik {

// A picture the interface can show; the renderer finds its pixels by name (see Sprites).
struct Sprite {
    std::string name;
};

// An image element of the interface: the sprite it shows (overrideSprite, when set, is shown
// instead), stretched over its rectangle.
class Image : public Graphic {
public:
    std::shared_ptr<const Sprite> sprite;
    std::shared_ptr<const Sprite> overrideSprite;
};

}  // namespace tuvik
