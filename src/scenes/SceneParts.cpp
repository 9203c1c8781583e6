#include "scenes/SceneParts.h"

#include "localisation/TranslatedComponents.h"
#include "platform/anim/AnimatorController.h"
#include "platform/assets/Assets.h"
#include "platform/core/Log.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"

namespace tuvik {
namespace {

class AtlasRelease : public Component {
public:
    std::string atlas;

protected:
    void OnDestroy() override { Sprites::Forget(atlas); }
};

}  // namespace

std::shared_ptr<const AnimatorController> LoadController(const std::string& name) {
    auto text = Assets::Text(name);
    if (!text || !text.value()) {
        Log::Error("no controller \"" + name + "\"" + (text ? "" : ": " + text.error()));
        return nullptr;
    }
    auto controller = AnimatorController::FromJson(*text.value(), name);
    if (!controller) {
        Log::Error(controller.error());
        return nullptr;
    }
    return controller.value();
}

std::shared_ptr<const Sprite> SpriteNamed(std::string name) { return std::make_shared<const Sprite>(Sprite{std::move(name)}); }

RectTransform& Element(GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 position,
                       glm::vec2 size) {
    GameObject& object = parent.scene().CreateObject(name, &parent);
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.pivot = pivot;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

Image& Picture(GameObject& object, const std::string& sprite) {
    auto& image = object.AddComponent<Image>();
    image.SetSprite(SpriteNamed(sprite));
    return image;
}

Text& TranslatedBox(GameObject& parent, const std::string& stringId, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                    int fontSize) {
    RectTransform& box = Element(parent, stringId, anchor, {0.5f, 0.5f}, position, size);
    Text& text = box.gameObject().AddComponent<Text>();
    text.fontSize = fontSize;
    text.raycastTarget = false;
    box.gameObject().AddComponent<TrText>({.settings = [&](TrText& t) { t.stringId = stringId; }});
    return text;
}

void ReleaseAtlasWith(GameObject& object, std::string atlas) {
    object.AddComponent<AtlasRelease>({.settings = [&](AtlasRelease& release) { release.atlas = std::move(atlas); }});
}

}  // namespace tuvik
