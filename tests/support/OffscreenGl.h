#pragma once
// What every test that draws on the GPU with no display needs: SDL's offscreen video driver,
// a hidden window of the size asked for (desktop GL or GLES), the graphics drivers kept
// loaded, and the leak checker resting while the window lives.
//
// Mesa's software rasteriser keeps blocks from code it generates at run time, which no
// suppression can name; our own code is leak-checked by the headless tests.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/Window.h"
#include "support/GraphicsDrivers.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sky::test {

/// The leak checker ignores what this thread allocates while one of these lives. Declare it
/// before the window (or the host that opens one) so it outlives it.
class LeakCheckPause {
public:
    LeakCheckPause() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~LeakCheckPause() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

/// Tells SDL to draw off screen unless the caller chose a video driver already. Tests never
/// open a visible window: the offscreen driver gives a real GL context through EGL with no
/// display at all, the same on a desktop and in CI.
inline void useOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

/// A hidden window without vsync on the offscreen driver; null with the reason in `error`.
inline std::unique_ptr<Window> openOffscreenWindow(int width, int height, bool gles,
                                                   std::string& error) {
    useOffscreenVideo();
    WindowSettings ws;
    ws.width = width;
    ws.height = height;
    ws.gles = gles;
    ws.hidden = true;
    ws.vsync = false;
    ws.resizable = false;
    auto window = Window::open(ws, error);
    if (window) keepGraphicsDriversLoaded();
    return window;
}

}  // namespace sky::test
