#pragma once
// Tests never open a visible window: SDL's offscreen driver gives a real GL context through
// EGL with no display at all, the same on a desktop and in CI.
#include <SDL.h>

#include "support/GraphicsDrivers.h"

namespace sky::test {

inline void useOffscreenVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

}  // namespace sky::test
