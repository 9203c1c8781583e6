#pragma once
#include <memory>
#include <string>

#include "platform/core/Component.h"

namespace tuvik {

// A picture the interface can show; the renderer finds its pixels by name.
struct Sprite {
    std::string name;
};

// An image element of the interface: the sprite it shows (overrideSprite, when set, is shown
// instead). Drawing it is the renderer's business.
class Image : public Component {
public:
    std::shared_ptr<const Sprite> sprite;
    std::shared_ptr<const Sprite> overrideSprite;
};

}  // namespace tuvik
