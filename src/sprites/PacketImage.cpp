#include "sprites/PacketImage.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace tuvik {
namespace {
constexpr const char* kAny = "*";
}  // namespace

RectTransform* PacketImage::Element() const { return gameObject().GetComponent<RectTransform>(); }

glm::vec2 PacketImage::ContainerSize() const {
    GameObject* parent = gameObject().parent();
    const RectTransform* container = parent ? parent->GetComponent<RectTransform>() : nullptr;
    return container ? container->rect().size : glm::vec2(0.0f);
}

void PacketImage::Awake() {
    containerSize_ = ContainerSize();
    BuildMaps();
}

void PacketImage::BuildMaps() {
    spriteSourceSize_.clear();
    sourceSize_.clear();
    refused_.clear();
    if (!frameData) return;
    for (const auto& frame : frameData->frames) {
        // A name twice is an authoring slip: the first record stands.
        if (!spriteSourceSize_.emplace(frame.name, frame.spriteSourceSize).second) {
            Log::Error("PacketImage on \"" + gameObject().name() + "\": frame \"" + frame.name +
                       "\" is in its table twice; the first record is used");
            continue;
        }
        sourceSize_.emplace(frame.name, frame.sourceSize);
    }
}

void PacketImage::setTexturePacker(std::shared_ptr<const TexturePackerFrame> packer) {
    frameData = std::move(packer);
    BuildMaps();
}

void PacketImage::SetFramePositionAndSize(const std::string& name) {
    if (containerSize_.x == 0 || containerSize_.y == 0) containerSize_ = ContainerSize();
    const auto sprite = spriteSourceSize_.find(name);
    if (sprite == spriteSourceSize_.end()) return;
    Place(name, sprite->second, sourceSize_.find(name)->second, containerSize_);
}

void PacketImage::Place(const std::string& name, glm::vec4 sprite, glm::vec2 source, glm::vec2 container) {
    RectTransform* element = Element();
    if (!element) return;
    // A source picture of no width or height would scale by infinity: such a record is left out.
    if (!(source.x > 0 && source.y > 0 && std::isfinite(source.x) && std::isfinite(source.y))) {
        if (refused_.emplace(name).second)
            Log::Error("PacketImage on \"" + gameObject().name() + "\": frame \"" + name +
                       "\" has a source picture of no size; it is not placed");
        return;
    }
    const glm::vec2 scale = container / source;
    element->anchoredPosition = glm::vec2(sprite.x, sprite.y) * scale;
    element->sizeDelta = glm::vec2(sprite.z, sprite.w) * scale;
}

bool PacketImage::PlaceByNameOrAny(const std::string& name) {
    if (spriteSourceSize_.contains(name)) {
        SetFramePositionAndSize(name);
        return true;
    }
    if (spriteSourceSize_.contains(kAny)) {
        SetFramePositionAndSize(kAny);
        return true;
    }
    return false;
}

void PacketImage::SetPosition(bool resetContinerSize) {
    RectTransform* element = Element();
    if (!frameData || !element) return;
    element->anchorMin = element->anchorMax = element->pivot = {0.0f, 1.0f};
    if (resetContinerSize) containerSize_ = ContainerSize();
    if (sprite()) PlaceByNameOrAny(sprite()->name);
}

void PacketImage::OnDrawingStateInvalidated() {
    Image::OnDrawingStateInvalidated();
    if (const auto& shown = shownSprite()) PlaceByNameOrAny(shown->name);
}

void PacketImage::OnAnimatedPropertiesApplied() {
    Image::OnAnimatedPropertiesApplied();
    if (sprite()) PlaceByNameOrAny(sprite()->name);
}

void PacketImage::SetEditorPosition() {
    RectTransform* element = Element();
    if (!frameData || !element) return;
    element->anchorMin = element->anchorMax = element->pivot = {0.0f, 1.0f};
    const TexturePackerFrame::FrameData* chosen = nullptr;
    for (const auto& frame : frameData->frames)
        if (sprite() && frame.name == sprite()->name) {
            chosen = &frame;
            break;
        }
    if (!chosen)
        for (const auto& frame : frameData->frames)
            if (frame.name == kAny) chosen = &frame;  // the last of them
    if (chosen) Place(chosen->name, chosen->spriteSourceSize, chosen->sourceSize, ContainerSize());
}

}  // namespace tuvik
