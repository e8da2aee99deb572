#pragma once
// What the command line hands to the app layer, and the wiring of the app's engine systems.
#include <optional>
#include <string>

#include "platform/app/Window.h"

namespace sky {

class AppLifecycle;
class Engine;
class Input;
class PlatformAppServices;

/// The display options of the command line (--fullscreen, --windowed, --width W,
/// --height H, --gles). Sound (--nosound) is the audio device's business.
struct DisplayOptions {
    bool fullscreen = false;
    bool windowed = false;
    std::optional<int> width;   ///< px
    std::optional<int> height;  ///< px
    bool gles = false;
    bool vsync = true;
    bool hidden = false;
    /// See WindowSettings::offscreenWithoutDisplay.
    bool offscreenWithoutDisplay = false;
};

inline constexpr int kMinWindowSide = 64;     ///< px
inline constexpr int kMaxWindowSide = 16384;  ///< px, the largest texture GL promises

/// The window these options ask for: windowed 1280x720 unless told otherwise. False, with
/// `error` naming the option, for a size out of range or both modes at once.
bool makeWindowSettings(const DisplayOptions& options, WindowSettings& out, std::string& error);

struct AppSystems {
    PlatformAppServices* services = nullptr;
    AppLifecycle* lifecycle = nullptr;
    Input* input = nullptr;
};

/// Adds the app services, the app lifecycle and the input system to the engine. Call it
/// before adding any other system, so input is read first in every frame. With a window the
/// input system polls SDL and passes window and lifecycle events to the lifecycle; without
/// one (headless) nothing touches SDL and input comes only from injected events.
AppSystems installAppSystems(Engine& engine, Window* window);

}  // namespace sky
