/*
 * Turns display options into window settings and registers the app's engine systems.
 * makeWindowSettings checks everything before it writes, so a failure leaves the caller's settings
 * as they were. installAppSystems adds input, services and lifecycle in that order and, given a
 * window, routes platform events from input to the lifecycle.
 */
#include "platform/app/AppSetup.h"

#include "platform/app/AppLifecycle.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace sky {
namespace {

// An option that was not given is valid. Both ends of the range are allowed: 64 passes, 63 does
// not.
bool sideValid(const char* option, const std::optional<int>& v, std::string& error) {
    if (!v) return true;
    if (*v >= kMinWindowSide && *v <= kMaxWindowSide) return true;
    error = std::string(option) + " " + std::to_string(*v) + " is out of range (" +
            std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + " pixels)";
    return false;
}

}  // namespace

bool makeWindowSettings(const DisplayOptions& o, WindowSettings& out, std::string& error) {
    if (o.fullscreen && o.windowed) {
        error = "--fullscreen and --windowed cannot be used together";
        return false;
    }
    // The first bad side ends the check, so a bad height goes unreported when the width is bad
    // too.
    if (!sideValid("--width", o.width, error) || !sideValid("--height", o.height, error))
        return false;
    WindowSettings s;
    if (o.width) s.width = *o.width;
    if (o.height) s.height = *o.height;
    s.fullscreen = o.fullscreen;
    s.gles = o.gles;
    s.vsync = o.vsync;
    s.hidden = o.hidden;
    s.offscreenWithoutDisplay = o.offscreenWithoutDisplay;
    out = s;
    return true;
}

AppSystems installAppSystems(Engine& engine, Window* window) {
    AppSystems s;
    s.input = &engine.addSystem<Input>(window ? Input::Source::Sdl : Input::Source::Injected);
    s.services = &engine.addSystem<PlatformAppServices>(engine);
    s.lifecycle = &engine.addSystem<AppLifecycle>(window);
    if (window) {
        AppLifecycle* lifecycle = s.lifecycle;
        // The handler keeps a reference to the engine and a pointer to the lifecycle, so both must
        // live as long as it can be called. Finding it set, runWindowed installs none of its own.
        s.input->setPlatformEventHandler(
            [&engine, lifecycle](const SDL_Event& e) { lifecycle->handleEvent(engine, e); });
        s.input->setWindowSize(window->size().x, window->size().y);
    }
    return s;
}

}  // namespace sky
