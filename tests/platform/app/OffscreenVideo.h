#pragma once
// Tests never open a visible window: SDL's offscreen driver gives a real GL context through
// EGL with no display at all, the same on a desktop and in CI.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>

namespace sky::test {

inline void useOffscreenVideo() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

/// Call once a window is open. Mesa's drivers come and go with the last GL window, and the
/// memory they keep for the whole process then points into code that is no longer mapped:
/// the leak checker can neither name its owner nor apply the suppressions for driver
/// memory, and reports it as ours. Kept loaded, the driver's allocations stay traceable.
inline void keepGraphicsDriversLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* n = info->dlpi_name;
            if (n && (std::strstr(n, "_dri.so") || std::strstr(n, "libgallium")))
                static_cast<std::vector<std::string>*>(out)->push_back(n);
            return 0;
        },
        &drivers);
    for (const auto& d : drivers) dlopen(d.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace sky::test
