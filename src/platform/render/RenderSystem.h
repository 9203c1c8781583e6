#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/FrameSystem.h"
#include "platform/render/Overlay.h"

namespace tuvik {

class Engine;
class GlRenderer;
class TextCache;

// Where frames go: a window, or an offscreen surface. It owns the GL context, current on the main
// thread for as long as the surface lives.
class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    virtual glm::ivec2 drawableSize() const = 0;  // pixels
    // False once there is nothing to draw into (a window destroyed from outside): nothing is drawn.
    virtual bool drawable() const { return true; }
    virtual void Present() = 0;
};

// An RGBA8 frame read back from the renderer, rows top to bottom.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The frame's picture, in the render slot: every live mesh renderer seen by the main camera, then
// the interface (every live Image, RawImage and Text of every live canvas, in its draw order),
// then the overlay quads added during the frame. Without a surface (a headless run with no pictures) the
// system is simply not installed.
class RenderSystem final : public FrameSystem {
public:
    // Adds the render system to the engine, drawing to that surface (which must outlive it).
    static RenderSystem& Install(Engine& engine, RenderSurface& surface);
    static RenderSystem* Find(Engine& engine);

    RenderSystem(Engine& engine, RenderSurface& surface);
    ~RenderSystem() override;

    // Quads to draw over this frame's scene, in the pixels of the application's screen size (stretched
    // over the surface when it has another size); the list empties after each drawn frame.
    void AddOverlay(OverlayQuad quad) { overlay_.push_back(std::move(quad)); }

    // Which frames are drawn (every frame unless set; a headless run draws only those it keeps).
    void SetDrawFilter(std::function<bool(const Time&)> filter) { filter_ = std::move(filter); }
    // Called after each drawn frame, before it is presented.
    void SetFrameObserver(std::function<void(const Time&)> observer) { observer_ = std::move(observer); }
    // The frame last drawn.
    Frame ReadFrame() const;
    // The fonts, glyphs and laid-out texts that everything drawn shares.
    TextCache& text() { return *text_; }
    GlRenderer& renderer() { return *renderer_; }

    void Render(const Time& time) override;

private:
    std::vector<OverlayQuad> InterfaceQuads();

    Engine& engine_;
    RenderSurface& surface_;
    std::unique_ptr<GlRenderer> renderer_;
    std::unique_ptr<TextCache> text_;
    std::vector<OverlayQuad> overlay_;
    std::function<bool(const Time&)> filter_;
    std::function<void(const Time&)> observer_;
};

// Writes a frame as a PNG file; false (with one error line) when it cannot.
bool WritePng(const Frame& frame, const std::string& path);

}  // namespace tuvik
