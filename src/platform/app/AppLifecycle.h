#pragma once
// The app's life as the platform reports it: quit, the window minimised or losing focus,
// and on a phone going to the background and coming back. The game hears one pause notice
// when the app stops being in front (engine.notifyApplicationPause(true)) and one when it is
// fully back (false): a minimise that also takes the focus away is one notice, not two.
#include "platform/core/EngineSystem.h"

union SDL_Event;

namespace sky {

class Engine;
class Window;

class AppLifecycle : public EngineSystem {
public:
    explicit AppLifecycle(Window* window = nullptr) : window_(window) {}

    /// Takes one platform event; true when it was about the app or its window.
    bool handleEvent(Engine& engine, const SDL_Event& event);

    void setWindow(Window* window) { window_ = window; }
    Window* window() const { return window_; }

    bool paused() const { return paused_; }
    bool minimized() const { return minimized_; }
    bool focused() const { return focused_; }
    bool inBackground() const { return background_; }

private:
    void update(Engine& engine);

    Window* window_;
    bool minimized_ = false;
    bool focused_ = true;  // until told otherwise: a hidden test window never gains focus
    bool background_ = false;
    bool paused_ = false;
};

}  // namespace sky
