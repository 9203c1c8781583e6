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
// instead) over its rectangle. A simple image stretches the whole sprite over it; a sliced one
// draws it as nine pieces cut by the sprite's border (see SpriteFrame): the four corners at their
// own size, one interface unit a sprite pixel (scaled with the element as the rest of it is), the
// edges between them stretched along their side and the middle both ways, so that a small picture
// of a panel makes a panel of any size. In a rectangle narrower (or lower) than its two borders the
// corners shrink alike to fit it. A sprite without a border is drawn sliced as it is drawn simple.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced };

    Type type = Type::Simple;

    const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
    const std::shared_ptr<const Sprite>& overrideSprite() const { return overrideSprite_; }
    // The one drawn: the override when there is one.
    const std::shared_ptr<const Sprite>& shownSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
    // Another sprite (another object, even of the same name) invalidates the drawing state.
    void SetSprite(std::shared_ptr<const Sprite> sprite) { Change(sprite_, std::move(sprite)); }
    void SetOverrideSprite(std::shared_ptr<const Sprite> sprite) { Change(overrideSprite_, std::move(sprite)); }

private:
    void Change(std::shared_ptr<const Sprite>& field, std::shared_ptr<const Sprite> sprite) {
        if (field == sprite) return;
        field = std::move(sprite);
        if (isActiveAndEnabled()) OnDrawingStateInvalidated();
    }

    std::shared_ptr<const Sprite> sprite_;
    std::shared_ptr<const Sprite> overrideSprite_;
};

}  // namespace tuvik
