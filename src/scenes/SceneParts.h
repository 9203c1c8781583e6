#pragma once
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace tuvik {

class AnimatorController;
class GameObject;
class Image;
class RectTransform;
class Text;
struct Sprite;

// A controller asset by name, or null with one error line.
std::shared_ptr<const AnimatorController> LoadController(const std::string& name);

// The pieces both scenes' interfaces are composed of, as a scene editor would place them.
std::shared_ptr<const Sprite> SpriteNamed(std::string name);
// An element of `parent`, its pivot at `position` from the anchor point (both fractions of the
// parent), `size` units.
RectTransform& Element(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                       glm::vec2 size);
Image& Picture(GameObject& object, const std::string& sprite);
// The atlas is let go when the object goes with its scene: for an atlas only that scene draws.
void ReleaseAtlasWith(GameObject& object, std::string atlas);
// A text in a box of its own, named after its string id, that follows the app's language; it takes
// no touch, so the control under it does.
Text& TranslatedBox(GameObject& parent, const std::string& stringId, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                    int fontSize);

}  // namespace tuvik
