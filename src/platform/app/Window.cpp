/*
 * Opens an SDL window with a GL context of the asked kind and keeps the cached sizes, vsync and
 * fullscreen state in line with what SDL reports. open() works in stages and records each one in a
 * member, so a failure part way returns null and the destructor undoes just the stages reached.
 * Size changes from events, setSize() and setFullscreen() meet in refreshSize(), which calls the
 * listeners only when the drawable size differs from the stored one. The swap, vsync and drawing
 * calls rely on the context that open() made current.
 */
#include "platform/app/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>

#include "platform/core/Log.h"

namespace sky {
namespace {

// Must be called right after the failing SDL call, since a later one may replace the message.
std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

// Needs a current context; glGetString gives null on failure, and building a std::string from null
// would be undefined.
std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

}  // namespace

// SDL_GetHint also sees the SDL_VIDEODRIVER environment variable. Once open() has set that hint to
// "offscreen", later calls return empty, so a second window opens off screen without another
// warning.
std::string missingDisplay() {
#if defined(__linux__) && !defined(__ANDROID__)
    // A driver chosen by name (offscreen, kmsdrm, ...) is the user's say.
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && *driver) return {};
    if (envSet("DISPLAY") || envSet("WAYLAND_DISPLAY")) return {};
    return "no display to show a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
#else
    return {};
#endif
}

std::unique_ptr<Window> Window::open(const WindowSettings& s, std::string& error) {
    const char* api = s.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    if (s.width <= 0 || s.height <= 0) {
        error = "window size " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                " is not positive";
        return nullptr;
    }
    if (const std::string none = missingDisplay(); !none.empty()) {
        if (!s.offscreenWithoutDisplay) {
            error = none + "; SDL_VIDEODRIVER=offscreen draws without one";
            return nullptr;
        }
        Log::warning(none + ": drawing off screen, nothing is shown");
        // Has to come before SDL_InitSubSystem, which is where SDL picks its video driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    std::unique_ptr<Window> w(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = "could not start SDL video: " + sdlError();
        return nullptr;
    }
    // Set only after the start succeeded, so the destructor's SDL_QuitSubSystem pairs with it; SDL
    // counts these starts.
    w->videoInit_ = true;

    // These attributes are global to SDL and must be set before the window is made. The reset
    // drops what an earlier window left, such as the forward-compatible flag when this one asks
    // for ES.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    if (s.gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  s.width, s.height, flags);
    if (!w->window_) {
        error = std::string("could not open a window for ") + api + ": " + sdlError();
        return nullptr;
    }
    w->id_ = SDL_GetWindowID(w->window_);
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("could not create an ") + api + " context: " + sdlError();
        return nullptr;
    }
    // The epoxy and glGetString calls below describe whichever context is current.
    if (!w->makeCurrent()) {
        error = std::string("could not make the ") + api + " context current: " + sdlError();
        return nullptr;
    }

    // The driver may give a newer version than asked, never an older one or the wrong kind.
    w->gles_ = !epoxy_is_desktop_gl();
    w->glVersionNumber_ = epoxy_gl_version();
    w->glVersion_ = glString(GL_VERSION);
    w->glRenderer_ = glString(GL_RENDERER);
    // Same scale as epoxy_gl_version: a 4.5 core context gives 45 and passes 33. An ES 3.2 context
    // (32) passes an ES request but fails a desktop one on its kind.
    const int wanted = s.gles ? 30 : 33;
    if (w->gles_ != s.gles || w->glVersionNumber_ < wanted) {
        error = std::string("asked for ") + api + ", the driver gave \"" + w->glVersion_ + "\"";
        return nullptr;
    }

    w->fullscreen_ = s.fullscreen;
    // The result is ignored on purpose of the flow: a driver that refuses vsync still gives a
    // usable window, and vsync_ holds what was granted.
    w->setVsync(s.vsync);
    w->refreshSize();
    Log::info("window: " + std::to_string(w->drawableSize_.x) + "x" +
              std::to_string(w->drawableSize_.y) + ", " + w->glVersion_ + " on " + w->glRenderer_ +
              (w->vsync_ ? ", vsync" : ""));
    return w;
}

// Undoes open() in reverse: context, window, then video. Each test lets a half-opened window be
// destroyed.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

bool Window::makeCurrent() {
    return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

// Taken from the widths alone: 2560 drawable pixels over 1280 units give 2. A zero width gives 1
// instead of a division by zero.
float Window::pixelScale() const {
    if (size_.x <= 0) return 1.0f;
    return static_cast<float>(drawableSize_.x) / static_cast<float>(size_.x);
}

bool Window::setVsync(bool on) {
    if (on) {
        // Late frames tear rather than wait a whole refresh when the driver can do that.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    // Read back instead of trusting the request; both 1 and the adaptive -1 count as on. The
    // return value tells whether the wish was met.
    vsync_ = SDL_GL_GetSwapInterval() != 0;
    return vsync_ == on;
}

// On failure fullscreen_ keeps its old value. On success the sizes are read at once, and a later
// size event with the same drawable size calls no listener again.
bool Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warning("window: could not switch fullscreen " + std::string(on ? "on" : "off") +
                     ": " + sdlError());
        return false;
    }
    fullscreen_ = on;
    refreshSize();
    return true;
}

void Window::setSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    SDL_SetWindowSize(window_, width, height);
    refreshSize();
}

// Ids start at 1 and count up without reuse, so removing with an old id cannot hit a newer
// listener.
int Window::addResizeListener(ResizeListener listener) {
    listeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
}

void Window::removeResizeListener(int id) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.id == id; });
}

void Window::handleEvent(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT || e.window.windowID != id_) return;
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        // Moving to a display of another density can change the drawable pixels while the window
        // units stay the same.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            refreshSize();
            break;
        default:
            break;
    }
}

// size_ is updated even when the drawable is unchanged, but then the listeners hear nothing.
void Window::refreshSize() {
    SDL_GetWindowSize(window_, &size_.x, &size_.y);
    glm::ivec2 drawable{0};
    SDL_GL_GetDrawableSize(window_, &drawable.x, &drawable.y);
    if (drawable == drawableSize_) return;
    // Stored before the calls, so a listener that leads back here finds no change and does not
    // recurse.
    drawableSize_ = drawable;
    // A listener may remove itself; walk a copy.
    const auto listeners = listeners_;
    // Because of the copy, a listener removed by another one during this walk still gets this last
    // call, and one added now waits for the next change.
    for (const auto& l : listeners) l.fn(drawable.x, drawable.y);
}

}  // namespace sky
