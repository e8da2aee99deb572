#pragma once
// One offscreen window and GL context per GL flavour for every GPU case of a benchmark
// program: opening one costs far more than a frame.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/app/Window.h"
#include "platform/core/Log.h"

namespace sky::bench {

/// The 1280x720 window for desktop GL or GLES, opened on first use; null (and a logged
/// error) when no context can be had. Only one context is kept at a time.
inline Window* sharedWindow(bool gles) {
    static std::unique_ptr<Window> windows[2];
    static bool tried[2] = {false, false};
    const int k = gles ? 1 : 0;
    if (!tried[k]) {
        tried[k] = true;
        windows[1 - k].reset();
        tried[1 - k] = false;
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowSettings ws;
        ws.width = 1280;
        ws.height = 720;
        ws.gles = gles;
        ws.hidden = true;
        ws.vsync = false;
        std::string error;
        windows[k] = Window::open(ws, error);
        if (!windows[k]) Log::error("bench: no GL context: " + error);
    }
    return windows[k].get();
}

}  // namespace sky::bench
