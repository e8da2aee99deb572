#pragma once
// The game's window and its GL context: OpenGL 3.3 core, or OpenGL ES 3.0 as on a phone.
// Drawing belongs to the renderer; the window only makes the context, reports the drawable
// size (and every change of it) and shows finished frames.
//
// With SDL_VIDEODRIVER=offscreen SDL makes a real context through EGL without any display,
// which is how tests and CI render. Without a display and without that choice, SDL would
// quietly fall back to it and the game would run where no one sees it, so the window
// refuses or says it draws off screen (WindowSettings::offscreenWithoutDisplay).
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace sky {

struct WindowSettings {
    std::string title = "Skyway";
    int width = 1280;         ///< px, size of the window when not fullscreen
    int height = 720;         ///< px
    bool fullscreen = false;  ///< fullscreen at the desktop's own resolution
    bool gles = false;        ///< OpenGL ES 3.0 instead of OpenGL 3.3 core
    bool vsync = true;
    bool hidden = false;  ///< never shown (tests)
    bool resizable = true;
    /// With no display to show the window on (a desktop Linux session without DISPLAY or
    /// WAYLAND_DISPLAY, and no SDL_VIDEODRIVER chosen): true draws off screen and says so,
    /// false refuses to open, saying why. Either way the game never runs unseen unawares.
    bool offscreenWithoutDisplay = false;
};

/// Why no window can be shown ("no display ..."), or empty when one can: a desktop Linux
/// session with neither DISPLAY nor WAYLAND_DISPLAY set, and no SDL_VIDEODRIVER chosen.
std::string missingDisplay();

class Window {
public:
    /// Opens the window and makes its context current; null, with `error` saying what
    /// failed, when SDL cannot give the window or a context of the asked kind.
    static std::unique_ptr<Window> open(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Shows the frame drawn since the last swap.
    void swap();
    bool makeCurrent();

    glm::ivec2 size() const { return size_; }                  ///< window units
    glm::ivec2 drawableSize() const { return drawableSize_; }  ///< pixels of the GL surface
    /// Drawable pixels per window unit (above 1 on high-density displays).
    float pixelScale() const;

    bool isGles() const { return gles_; }
    /// The context's GL_VERSION text, e.g. "4.5 (Core Profile) Mesa 22.3.6".
    const std::string& glVersion() const { return glVersion_; }
    const std::string& glRenderer() const { return glRenderer_; }
    /// Version as major * 10 + minor (33 for 3.3).
    int glVersionNumber() const { return glVersionNumber_; }
    /// Swaps wait for the display (as granted by the driver, not only as asked).
    bool vsync() const { return vsync_; }
    bool setVsync(bool on);

    bool fullscreen() const { return fullscreen_; }
    bool setFullscreen(bool on);
    void setSize(int width, int height);

    /// Called with the new drawable size whenever it changes; returns an id for removal.
    using ResizeListener = std::function<void(int drawableWidth, int drawableHeight)>;
    int addResizeListener(ResizeListener listener);
    void removeResizeListener(int id);

    /// Window events for this window (size changes); the app lifecycle passes them on.
    void handleEvent(const SDL_Event& event);
    /// Reads the sizes again and tells the listeners when the drawable changed.
    void refreshSize();

    std::uint32_t id() const { return id_; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::uint32_t id_ = 0;
    glm::ivec2 size_{0};
    glm::ivec2 drawableSize_{0};
    bool gles_ = false;
    bool vsync_ = false;
    bool fullscreen_ = false;
    bool videoInit_ = false;
    std::string glVersion_;
    std::string glRenderer_;
    int glVersionNumber_ = 0;
    struct Listener {
        int id;
        ResizeListener fn;
    };
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
};

}  // namespace sky
