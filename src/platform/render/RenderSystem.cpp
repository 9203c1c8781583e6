#include "platform/render/RenderSystem.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/gl/GlRenderer.h"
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
    : engine_(engine), surface_(surface), renderer_(std::make_unique<GlRenderer>()) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::Render(const Time& time) {
    if (filter_ && !filter_(time)) {
        overlay_.clear();
        return;
    }
    renderer_->Draw(engine_, surface_.drawableSize(), overlay_);
    overlay_.clear();
    if (observer_) observer_(time);
    surface_.Present();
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
