#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/RenderSystem.h"

namespace tuvik {

class Engine;

// The page's canvas with a WebGL 2 context (OpenGL ES 3.0 to the renderer), current while it lives.
// Its drawing buffer follows the canvas's box on the page times the device's pixel ratio, so the app
// draws the screen's real pixels. Its pointer is the mouse's left button or the first finger of a
// touch, Escape is Back, and a hidden tab pauses the app as a minimised window does.
class WebCanvas final : public RenderSurface {
public:
    // `selector` names the canvas as the page's CSS would ("#canvas"). Null, with the reason in
    // `error`, when the browser gives no WebGL 2.
    static std::unique_ptr<WebCanvas> Open(const std::string& selector, std::string& error);
    ~WebCanvas() override;
    WebCanvas(const WebCanvas&) = delete;
    WebCanvas& operator=(const WebCanvas&) = delete;

    glm::ivec2 drawableSize() const override;
    // The browser shows what was drawn when the frame's callback returns.
    void Present() override {}

    // Fits the drawing buffer to the canvas's box, sets the application's screen, and hands the
    // input that arrived since the last call to the engine, in the drawing buffer's pixels.
    void Pump(Engine& engine);

    // A point of the drawing buffer in the page's pixels, from the canvas's top-left corner.
    glm::vec2 PagePixelOf(glm::vec2 pixel) const { return pixel / pixelRatio_; }

    // Called when the tab is hidden, after the pause is queued: the browser gives a hidden tab no
    // frames, so the app's loop runs one itself for the app to hear of it (and save).
    std::function<void()> hidden;

private:
    struct Input {
        enum class Kind { Down, Move, Up, Key, Pause } kind = Kind::Down;
        glm::vec2 cssPixel{0.0f};  // from the canvas's top-left corner, in the page's pixels
        std::string key = {};
        bool paused = false;
    };

    WebCanvas() = default;
    void Fit();  // the drawing buffer to the canvas's box
    void Listen();
    void Queue(Input input) { queued_.push_back(std::move(input)); }

    std::string selector_;
    int context_ = 0;
    glm::ivec2 size_{1, 1};
    float pixelRatio_ = 1.0f;
    std::vector<Input> queued_;
    long finger_ = -1;  // the touch that is the pointer, while one is down
    bool mouseDown_ = false;

    friend struct WebCanvasEvents;
};

}  // namespace tuvik
