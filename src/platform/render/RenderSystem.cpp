#include "platform/render/RenderSystem.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/InputSystem.h"
#include "platform/input/PointerTarget.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/text/TextCache.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/Interface.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprites.h"
#include "platform/ui/Text.h"
#include "platform/storage/AtomicFile.h"

namespace tuvik {

RenderSystem& RenderSystem::Install(Engine& engine, RenderSurface& surface) {
    if (auto* existing = engine.FindSystem<RenderSystem>()) {
        Log::Error("RenderSystem: the engine draws to a surface already");
        return *existing;
    }
    return engine.AddSystem(std::make_unique<RenderSystem>(engine, surface));
}

RenderSystem* RenderSystem::Find(Engine& engine) { return engine.FindSystem<RenderSystem>(); }

RenderSystem::RenderSystem(Engine& engine, RenderSurface& surface)
    : engine_(engine), surface_(surface), renderer_(std::make_unique<GlRenderer>()), text_(std::make_unique<TextCache>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::Render(const Time& time) {
    if ((filter_ && !filter_(time)) || !surface_.drawable()) {
        overlay_.clear();
        return;
    }
    std::vector<OverlayQuad> quads = InterfaceQuads();
    quads.insert(quads.end(), std::make_move_iterator(overlay_.begin()), std::make_move_iterator(overlay_.end()));
    overlay_.clear();
    // Quads are placed on the application's screen, which the window keeps at the surface's size.
    renderer_->Draw(engine_, surface_.drawableSize(), InputSystem::Of(engine_).screenSize(), quads);
    if (observer_) observer_(time);
    surface_.Present();
}

std::vector<OverlayQuad> RenderSystem::InterfaceQuads() {
    const glm::vec2 screen = InputSystem::Of(engine_).screenSize();
    std::vector<OverlayQuad> quads;
    for (const RectTransform* element : InterfaceInDrawOrder(engine_)) {
        const GameObject& object = element->gameObject();
        const UiRect rect = element->screenRect(screen);
        const float alpha = CanvasGroup::AlphaOf(object);
        if (!(rect.size.x > 0 && rect.size.y > 0) || alpha <= 0) continue;
        const auto* image = object.GetComponent<Image>();
        if (image && image->isActiveAndEnabled()) {
            const auto& shown = image->shownSprite();
            if (const SpriteFrame* frame = shown ? Sprites::Find(shown->name) : nullptr) {
                // A sliced image's corners go with the element's own units: its rectangle on the
                // screen over its size in them.
                const glm::vec2 units = glm::abs(element->rect().size);
                const glm::vec2 unit = glm::vec2(units.x > 0 ? rect.size.x / units.x : 0.0f,
                                                 units.y > 0 ? rect.size.y / units.y : 0.0f);
                AddImageQuads(*frame, image->type, rect.min, rect.size, unit, image->color * glm::vec4(1, 1, 1, alpha),
                              quads);
            }
        }
        const auto* raw = object.GetComponent<RawImage>();
        if (raw && raw->isActiveAndEnabled() && raw->texture)
            quads.push_back({.position = rect.min,
                             .size = rect.size,
                             .color = raw->color * glm::vec4(1, 1, 1, alpha),
                             .texture = raw->texture,
                             .uvMin = {raw->uvRect.x, raw->uvRect.y},
                             .uvMax = {raw->uvRect.x + raw->uvRect.z, raw->uvRect.y + raw->uvRect.w}});
        const auto* text = object.GetComponent<Text>();
        if (text && text->isActiveAndEnabled() && !text->text.empty()) {
            // Sizes are in interface units: on screen they scale with the canvas.
            const float scale = element->canvas() ? element->canvas()->scaleFactor(screen) : 1.0f;
            TextStyle style;
            style.fontSize = std::clamp(static_cast<int>(std::lround(text->fontSize * scale)), 1, TextLayout::kMaxFontSize);
            style.horizontal = HorizontalAlign::Centre;
            style.vertical = VerticalAlign::Middle;
            style.bestFit = true;
            style.minFontSize = std::max(1, style.fontSize / 3);
            style.color = text->color * glm::vec4(1, 1, 1, alpha);
            style.language = text->language;
            const auto& laid = text_->Lay(text->text, rect.min, rect.size, style);
            quads.insert(quads.end(), laid.quads.begin(), laid.quads.end());
        }
    }
    return quads;
}

Frame RenderSystem::ReadFrame() const { return renderer_->ReadFrame(); }

bool WritePng(const Frame& frame, const std::string& path) {
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (frame.width <= 0 || frame.height <= 0 ||
        !stbi_write_png_to_func(append, &bytes, frame.width, frame.height, 4, frame.pixels.data(), frame.width * 4)) {
        Log::Error("cannot write the picture " + path + ": no frame was drawn");
        return false;
    }
    try {
        AtomicFile file(path);
        file.Write(bytes);
        file.Commit();
    } catch (const std::exception& e) {
        Log::Error(std::string("cannot write the picture: ") + e.what());
        return false;
    }
    return true;
}

}  // namespace tuvik
