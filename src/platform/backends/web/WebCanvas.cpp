#include "platform/backends/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"

namespace tuvik {

// The browser's callbacks, kept out of the header with the browser's types.
struct WebCanvasEvents {
    static WebCanvas& Of(void* user) { return *static_cast<WebCanvas*>(user); }
    static glm::vec2 At(long x, long y) { return {static_cast<float>(x), static_cast<float>(y)}; }

    static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* event, void* user) {
        WebCanvas& canvas = Of(user);
        if (event->button != 0 || canvas.finger_ >= 0) return EM_FALSE;
        const glm::vec2 at = At(event->targetX, event->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            canvas.mouseDown_ = true;
            canvas.Queue({.kind = WebCanvas::Input::Kind::Down, .cssPixel = at});
        } else if (!canvas.mouseDown_) {
            return EM_FALSE;  // a mouse moving with no button down is no pointer
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            canvas.Queue({.kind = WebCanvas::Input::Kind::Move, .cssPixel = at});
        } else {
            canvas.mouseDown_ = false;
            canvas.Queue({.kind = WebCanvas::Input::Kind::Up, .cssPixel = at});
        }
        return EM_TRUE;
    }

    // Only the first finger down is the pointer, until it lifts; the others are ignored. Taking the
    // event also keeps the browser from making mouse events of it, and from scrolling or zooming.
    static EM_BOOL Touch(int type, const EmscriptenTouchEvent* event, void* user) {
        WebCanvas& canvas = Of(user);
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event->touches[i];
            if (!touch.isChanged) continue;
            const glm::vec2 at = At(touch.targetX, touch.targetY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (canvas.finger_ >= 0 || canvas.mouseDown_) continue;
                canvas.finger_ = touch.identifier;
                canvas.Queue({.kind = WebCanvas::Input::Kind::Down, .cssPixel = at});
            } else if (touch.identifier == canvas.finger_) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    canvas.Queue({.kind = WebCanvas::Input::Kind::Move, .cssPixel = at});
                } else {
                    canvas.finger_ = -1;
                    canvas.Queue({.kind = WebCanvas::Input::Kind::Up, .cssPixel = at});
                }
            }
        }
        return EM_TRUE;
    }

    // Keys by name once per press, as the desktop's window names them ("escape" is Back).
    static EM_BOOL Key(int, const EmscriptenKeyboardEvent* event, void* user) {
        if (event->repeat) return EM_FALSE;
        std::string name = event->key;
        if (name.empty()) return EM_FALSE;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == " ") name = "space";
        Of(user).Queue({.kind = WebCanvas::Input::Kind::Key, .key = name});
        return name == "escape" ? EM_TRUE : EM_FALSE;
    }

    static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
        WebCanvas& canvas = Of(user);
        canvas.Queue({.kind = WebCanvas::Input::Kind::Pause, .paused = event->hidden != 0});
        if (event->hidden && canvas.hidden) canvas.hidden();
        return EM_FALSE;
    }
};

std::unique_ptr<WebCanvas> WebCanvas::Open(const std::string& selector, std::string& error) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_FALSE;  // the renderer draws into its own targets
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attributes);
    if (context <= 0) {
        error = "the browser gives no WebGL 2 on " + selector + " (error " + std::to_string(context) + ")";
        return nullptr;
    }
    std::unique_ptr<WebCanvas> self(new WebCanvas());
    self->selector_ = selector;
    self->context_ = static_cast<int>(context);
    emscripten_webgl_make_context_current(context);
    self->Fit();
    self->Listen();
    return self;
}

void WebCanvas::Listen() {
    const char* target = selector_.c_str();
    emscripten_set_mousedown_callback(target, this, EM_TRUE, WebCanvasEvents::Mouse);
    emscripten_set_mousemove_callback(target, this, EM_TRUE, WebCanvasEvents::Mouse);
    emscripten_set_mouseup_callback(target, this, EM_TRUE, WebCanvasEvents::Mouse);
    emscripten_set_touchstart_callback(target, this, EM_TRUE, WebCanvasEvents::Touch);
    emscripten_set_touchmove_callback(target, this, EM_TRUE, WebCanvasEvents::Touch);
    emscripten_set_touchend_callback(target, this, EM_TRUE, WebCanvasEvents::Touch);
    emscripten_set_touchcancel_callback(target, this, EM_TRUE, WebCanvasEvents::Touch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, WebCanvasEvents::Key);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, WebCanvasEvents::Visibility);
}

WebCanvas::~WebCanvas() {
    emscripten_html5_remove_all_event_listeners();
    emscripten_webgl_destroy_context(context_);
}

glm::ivec2 WebCanvas::drawableSize() const { return size_; }

void WebCanvas::Fit() {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssWidth, &cssHeight);
    pixelRatio_ = static_cast<float>(std::max(emscripten_get_device_pixel_ratio(), 0.25));
    const glm::ivec2 size(std::max(1L, std::lround(cssWidth * pixelRatio_)), std::max(1L, std::lround(cssHeight * pixelRatio_)));
    if (size != size_) {
        emscripten_set_canvas_element_size(selector_.c_str(), size.x, size.y);
        size_ = size;
    }
}

void WebCanvas::Pump(Engine& engine) {
    Fit();
    Application& application = engine.application();
    application.screenSize = size_;
    application.screenDpi = 0;  // a browser does not tell the screen's density

    InputSystem& input = InputSystem::Of(engine);
    for (const Input& e : queued_) {
        const glm::vec2 pixel = e.cssPixel * pixelRatio_;
        switch (e.kind) {
            case Input::Kind::Down: input.PointerDown(pixel); break;
            case Input::Kind::Move: input.PointerMove(pixel); break;
            case Input::Kind::Up: input.PointerUp(pixel); break;
            case Input::Kind::Key: input.Key(e.key); break;
            case Input::Kind::Pause: engine.SetPaused(e.paused); break;
        }
    }
    queued_.clear();
}

}  // namespace tuvik
