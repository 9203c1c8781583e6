#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "sprites/TexturePackerFrame.h"

namespace tuvik {

// An image of a trimmed sprite shown where it lay in its untrimmed picture, that picture stretched over
// the parent's rectangle (the container): it places and sizes its own element by its frame record,
// from the container's top-left corner. Re-placed when its drawing state is invalidated (enabled, or
// another sprite: by the sprite shown, the override when set), when an animator has written its
// properties and by SetPosition (both by the sprite assigned).
class PacketImage : public Image {
public:
    std::shared_ptr<const TexturePackerFrame> frameData;  // set before it wakes

    // Anchors and pivot to the container's top-left, then the assigned sprite's frame placed; with
    // true, the container measured anew first (else the size cached at wake or at the last reset).
    void SetPosition(bool resetContinerSize);
    // Another table; the next sprite change or SetPosition places by it.
    void setTexturePacker(std::shared_ptr<const TexturePackerFrame> packer);
    // Placement straight from the table's list, with the container measured afresh and not cached,
    // as an authoring tool places it.
    void SetEditorPosition();

protected:
    void Awake() override;
    void OnDrawingStateInvalidated() override;
    void OnAnimatedPropertiesApplied() override;

private:
    RectTransform* Element() const;
    glm::vec2 ContainerSize() const;  // the parent's rectangle's size; zero without a parent element
    void BuildMaps();
    // The frame of that name, or of "*" when it has none of its own; false when neither.
    bool PlaceByNameOrAny(const std::string& name);
    void SetFramePositionAndSize(const std::string& name);
    void Place(const std::string& name, glm::vec4 sprite, glm::vec2 source, glm::vec2 container);

    glm::vec2 containerSize_{0.0f};
    std::map<std::string, glm::vec4, std::less<>> spriteSourceSize_;
    std::map<std::string, glm::vec2, std::less<>> sourceSize_;
    std::set<std::string, std::less<>> refused_;  // records that cannot place, each said once
};

}  // namespace tuvik
