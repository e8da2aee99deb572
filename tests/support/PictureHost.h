#pragma once
// The game host of a picture test: a hidden window of the size asked for on SDL's offscreen
// driver, no sound, the stored preferences in the test's own folder, and the graphics drivers
// kept loaded once the window is open.
#include <string>

#include "app/GameHost.h"
#include "support/OffscreenGl.h"

namespace sky::test {

/// Starts `host`; false with the reason in `error`.
inline bool startPictureHost(GameHost& host, int width, int height, const std::string& dir,
                             std::string& error) {
    useOffscreenVideo();
    Options o;
    o.display.width = width;
    o.display.height = height;
    o.noSound = true;
    o.prefs = dir + "/prefs.json";
    if (!host.start(o, error)) return false;
    keepGraphicsDriversLoaded();
    return true;
}

}  // namespace sky::test
