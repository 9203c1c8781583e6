#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "platform/render/RenderSystem.h"

struct SDL_Window;

namespace tuvik {

class Engine;

// What the window turned into engine input, for whoever records a session.
struct WindowInput {
    enum class Kind { Down, Move, Up, Key, Focus, Pause } kind = Kind::Down;
    glm::vec2 pixel{0.0f};  // the screen's pixels (the drawable's), y down
    std::string key = {};   // Key: the key's name
    bool focused = false;   // Focus
    bool paused = false;    // Pause: minimised, and not drawn
};

struct WindowOptions {
    bool offscreen = false;           // SDL's offscreen driver: real GL with no display
    glm::ivec2 size{720, 1280};       // window pixels; a visible window shrinks to fit the screen
    std::string title = "Tuvik";
};

// An SDL window with an OpenGL ES 3.0 context, current on the calling (main) thread while it
// lives. Its pointer is the mouse or the first finger of a touch screen.
class SdlWindow final : public RenderSurface {
public:
    // Null, with the reason in `error`, when there is no display or no GL ES 3.0.
    static std::unique_ptr<SdlWindow> Open(const WindowOptions& options, std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    glm::ivec2 drawableSize() const override;  // the screen's pixels
    // Until the window is lost from outside: a frame drawn into a destroyed window would be drawn
    // by the rasteriser into buffers the window no longer has.
    bool drawable() const override;
    void Present() override;

    // Sets the application's screen (the drawable's size, the display's diagonal DPI or 0), then
    // hands the events waiting since the last call to the engine's input (pointer positions in the
    // drawable's pixels, keys once per press, focus and pause: a minimised window pauses the app),
    // telling `seen` of each. Closing the window arrives as the Back key, "escape", which is how the
    // app leaves, and so does losing it from outside (its X server gone, its connection killed, an X
    // error). Then it waits for more until `until`, handing each over as it comes, and returns early
    // once a press (pointer down or up, a key, the close) has been handed over and `earliest` has
    // passed, so that the frame can take it at once. Returns false once the window is closed or lost.
    using Clock = std::chrono::steady_clock;
    bool Pump(Engine& engine, const std::function<void(const WindowInput&)>& seen, Clock::time_point until = {},
              Clock::time_point earliest = {});

    // Why the window was lost from outside (its X connection broke, an X error), or "" while it
    // has not been. Once lost, it shows nothing more.
    std::string lost() const;

private:
    SdlWindow() = default;
    glm::ivec2 windowSize() const;  // the units of mouse positions

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    void* x11_ = nullptr;  // the X display, when the window is on one
    unsigned long x11Window_ = 0;
    long long finger_ = -1;  // the finger that is the pointer, while one is down
    bool mouseDown_ = false;
    bool closed_ = false;
    bool focused_ = true;
    bool paused_ = false;
};

}  // namespace tuvik
