#include "platform/backends/sdl/SdlWindow.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

// Last: Xlib's macros (None, Bool, Status) would rename what the headers above declare.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace tuvik {
namespace {

// The key's name as scripts write it, or "" for a key whose name has other characters ("[", ";").
std::string KeyName(SDL_Keycode key) {
    // Android's Back key counts as Escape, so both leave by the same path.
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "escape";
    std::string name = SDL_GetKeyName(key);
    // "Left Shift" becomes "left-shift". The unsigned char parameter keeps std::tolower defined
    // for bytes above 127, which occur in UTF-8 names.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return c == ' ' ? '-' : std::tolower(c); });
    return IsKeyName(name) ? name : "";
}

// Keeps the GL driver's libraries loaded for the rest of the process. Unloaded at SDL's quit, they
// would leave the leak checker only nameless addresses for the allocations they keep for good.
void PinGlDrivers() {
    // The walk only collects paths; the libraries are reopened after it, when the loader's list is
    // no longer being iterated.
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is listed with an empty name, which matches none of the patterns.
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos || path.find("mesa") != std::string::npos ||
                path.find("libLLVM") != std::string::npos || path.find("libglapi") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(path);
            return 0;
        },
        &paths);
    // RTLD_NOLOAD loads nothing new and only finds what is already there; RTLD_NODELETE then marks
    // it as never to be unloaded. The returned handles are dropped on purpose, as nothing will
    // close them.
    for (const auto& path : paths) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// Xlib ends the process when its display fails (exit(1) from its default handlers), which would
// leave the game unsaved and the events unfinished. Here a failure only marks the window lost;
// Xlib's calls on a failed connection then do nothing, and the app leaves as at a close.
struct XLoss {
    std::mutex mutex;
    std::string reason;
};

XLoss& Loss() {
    static XLoss loss;
    return loss;
}

void MarkLost(std::string reason) {
    std::lock_guard lock(Loss().mutex);
    if (Loss().reason.empty()) Loss().reason = std::move(reason);
}

// Every error that SDL or the GL driver does not catch themselves reaches this one.
int OnXError(Display* display, XErrorEvent* error) {
    char text[160] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    MarkLost("X error " + std::string(text) + " in request " + std::to_string(error->request_code));
    return 0;
}

// errno says little here (a killed connection reads as "try again"): a kill and the server's end
// look alike.
int OnXConnectionLost(Display*) {
    MarkLost("its connection to the X server broke: killed, or the server went away");
    return 0;
}

void StayAfterConnectionLost(Display*, void*) {}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowOptions& options, std::string& error) {
    // The offscreen driver must be chosen explicitly; SDL would try a display server first.
    if (options.offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // back to $SDL_VIDEODRIVER, or SDL's own choice
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // fingers come as finger events only
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // With no display server SDL falls back to drivers that show nothing: a window nobody sees.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!options.offscreen && (driver == "offscreen" || driver == "dummy" || driver == "evdev")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no display: SDL found only its \"" + driver + "\" video driver";
        return nullptr;
    }
    std::unique_ptr<SdlWindow> self(new SdlWindow());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the renderer draws into its own targets

    glm::ivec2 size = glm::max(options.size, glm::ivec2(1));
    if (!options.offscreen) {
        // A phone-like window that fits the screen, keeping its shape.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            const float scale = std::min({1.0f, 0.92f * static_cast<float>(usable.w) / static_cast<float>(size.x),
                                          0.92f * static_cast<float>(usable.h) / static_cast<float>(size.y)});
            size = glm::max(glm::ivec2(glm::vec2(size) * scale), glm::ivec2(1));
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (!options.offscreen) flags |= SDL_WINDOW_RESIZABLE;
    self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!self->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    self->context_ = SDL_GL_CreateContext(self->window_);
    if (!self->context_) {
        error = std::string("no OpenGL ES 3.0: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(self->window_, self->context_);
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!options.offscreen && SDL_GetWindowWMInfo(self->window_, &system) && system.subsystem == SDL_SYSWM_X11) {
        Display* display = system.info.x11.display;
        self->x11_ = display;
        self->x11Window_ = system.info.x11.window;
        {
            std::lock_guard lock(Loss().mutex);
            Loss().reason.clear();
        }
        XSetErrorHandler(OnXError);
        XSetIOErrorHandler(OnXConnectionLost);
        XSetIOErrorExitHandler(display, StayAfterConnectionLost, nullptr);
    }
    PinGlDrivers();
    SDL_GL_SetSwapInterval(0);  // the app paces its own frames
    SDL_DisableScreenSaver();
    return self;
}

SdlWindow::~SdlWindow() {
    // A window lost from outside is left as it is, its context too: the software rasteriser's
    // threads may still be drawing into buffers its teardown frees, and the process is ending.
    if (!lost().empty()) return;
    if (context_) {
        // The rasteriser's threads may still be drawing the last frames: they must be done before the
        // context and the window's buffers go.
        SDL_GL_MakeCurrent(window_, context_);
        glFinish();
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    // The errors still on their way reach this window's handler, not the exiting one that SDL puts
    // back as it quits.
    if (x11_) XSync(static_cast<Display*>(x11_), False);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (x11_) XSetIOErrorHandler(nullptr);
}

std::string SdlWindow::lost() const {
    if (!x11_) return "";
    std::lock_guard lock(Loss().mutex);
    return Loss().reason;
}

// Real pixels, which on a high-DPI display can outnumber the units of windowSize.
glm::ivec2 SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 SdlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

bool SdlWindow::drawable() const {
    // Asked before every frame is drawn: a window destroyed by another client is found here, by the
    // error its geometry request gets, rather than by the driver in the middle of a frame (Mesa's
    // software rasteriser then draws into buffers sized from a failed reply, and crashes).
    if (x11_ && lost().empty()) {
        ::Window root;
        int x, y;
        unsigned width, height, border, depth;
        XGetGeometry(static_cast<Display*>(x11_), x11Window_, &root, &x, &y, &width, &height, &border, &depth);
    }
    return lost().empty();
}

void SdlWindow::Present() {
    if (drawable()) SDL_GL_SwapWindow(window_);
}

bool SdlWindow::Pump(Engine& engine, const std::function<void(const WindowInput&)>& seen, Clock::time_point until,
                     Clock::time_point earliest) {
    InputSystem& input = InputSystem::Of(engine);
    // The screen as it is now: the window may have been resized or moved to another display.
    Application& application = engine.application();
    const glm::ivec2 drawable = drawableSize();
    application.screenSize = drawable;
    float dpi = 0;
    application.screenDpi = SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &dpi, nullptr, nullptr) == 0 ? dpi : 0.0f;
    auto deliver = [&](const WindowInput& e) {
        switch (e.kind) {
            case WindowInput::Kind::Down: input.PointerDown(e.pixel); break;
            case WindowInput::Kind::Move: input.PointerMove(e.pixel); break;
            case WindowInput::Kind::Up: input.PointerUp(e.pixel); break;
            case WindowInput::Kind::Key: input.Key(e.key); break;
            case WindowInput::Kind::Focus: engine.SetFocus(e.focused); break;
            case WindowInput::Kind::Pause: engine.SetPaused(e.paused); break;
        }
        if (seen) seen(e);
    };
    // Mouse positions come in the window's units, fewer than its pixels on a high-density screen;
    // fingers as fractions of it.
    const glm::vec2 pixels(drawable);
    const glm::vec2 perUnit = pixels / glm::max(glm::vec2(windowSize()), glm::vec2(1.0f));
    bool pressed = false;
    auto handle = [&](const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                if (!closed_) deliver({.kind = WindowInput::Kind::Key, .key = "escape"});
                closed_ = true;
                pressed = true;
                break;
            case SDL_KEYDOWN: {
                // A key held down repeats in SDL; here it is pressed once (Escape is Back once).
                const std::string name = KeyName(event.key.keysym.sym);
                if (event.key.repeat || name.empty()) break;
                deliver({.kind = WindowInput::Kind::Key, .key = name});
                pressed = true;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || finger_ >= 0) break;
                mouseDown_ = true;
                deliver({.kind = WindowInput::Kind::Down, .pixel = glm::vec2(event.button.x, event.button.y) * perUnit});
                pressed = true;
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
                deliver({.kind = WindowInput::Kind::Move, .pixel = glm::vec2(event.motion.x, event.motion.y) * perUnit});
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
                mouseDown_ = false;
                deliver({.kind = WindowInput::Kind::Up, .pixel = glm::vec2(event.button.x, event.button.y) * perUnit});
                pressed = true;
                break;
            // One pointer: the first finger down, until it lifts; other fingers are ignored.
            case SDL_FINGERDOWN:
                if (finger_ >= 0 || mouseDown_) break;
                finger_ = static_cast<long long>(event.tfinger.fingerId);
                deliver({.kind = WindowInput::Kind::Down, .pixel = glm::vec2(event.tfinger.x, event.tfinger.y) * pixels});
                pressed = true;
                break;
            case SDL_FINGERMOTION:
                if (static_cast<long long>(event.tfinger.fingerId) != finger_) break;
                deliver({.kind = WindowInput::Kind::Move, .pixel = glm::vec2(event.tfinger.x, event.tfinger.y) * pixels});
                break;
            case SDL_FINGERUP:
                if (static_cast<long long>(event.tfinger.fingerId) != finger_) break;
                finger_ = -1;
                deliver({.kind = WindowInput::Kind::Up, .pixel = glm::vec2(event.tfinger.x, event.tfinger.y) * pixels});
                pressed = true;
                break;
            case SDL_WINDOWEVENT: {
                // Only changes: the engine starts focused, and the window's first "gained" must not
                // become an input that a recording would have to replay.
                const bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                if ((gained || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) && gained != focused_) {
                    focused_ = gained;
                    deliver({.kind = WindowInput::Kind::Focus, .focused = gained});
                }
                const bool minimised = event.window.event == SDL_WINDOWEVENT_MINIMIZED;
                if ((minimised || event.window.event == SDL_WINDOWEVENT_RESTORED) && minimised != paused_) {
                    paused_ = minimised;
                    deliver({.kind = WindowInput::Kind::Pause, .paused = minimised});
                }
                break;
            }
            default: break;
        }
    };
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
    // Waiting on SDL's queue rather than sleeping: a press wakes it within a millisecond.
    for (auto now = Clock::now(); now < (pressed ? earliest : until); now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>((pressed ? earliest : until) - now);
        if (SDL_WaitEventTimeout(&event, static_cast<int>(left.count()))) handle(event);
        if (closed_) break;
    }
    if (!closed_ && !lost().empty()) {
        deliver({.kind = WindowInput::Kind::Key, .key = "escape"});
        closed_ = true;
    }
    return !closed_;
}

}  // namespace tuvik
