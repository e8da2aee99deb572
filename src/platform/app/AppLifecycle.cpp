/*
 * Folds SDL's app and window events into three flags (minimised, focused, in the background) and
 * tells the engine when their combined state changes. handleEvent sets a flag and then calls
 * update, which pauses when one of the three conditions holds and stays silent when the result is
 * the same as before. Quit events and a window close ask the engine to quit.
 */
#include "platform/app/AppLifecycle.h"

#include <SDL.h>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sky {

bool AppLifecycle::handleEvent(Engine& engine, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            engine.requestQuit();
            return true;
        case SDL_APP_LOWMEMORY:
            Log::warning("the system is low on memory");
            return true;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            background_ = true;
            update(engine);
            return true;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            background_ = false;
            update(engine);
            return true;
        case SDL_WINDOWEVENT:
            break;
        default:
            return false;
    }

    // With a window set, events of other windows are left unclaimed; without one, every window
    // event counts as the app's own.
    if (window_ && e.window.windowID != window_->id()) return false;
    if (window_) window_->handleEvent(e);
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            minimized_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_CLOSE:
            engine.requestQuit();
            break;
        default:
            break;
    }
    update(engine);
    return true;
}

void AppLifecycle::update(Engine& engine) {
    // Resuming needs all three conditions clear: a window that was minimised and lost focus stays
    // paused at RESTORED and resumes only at FOCUS_GAINED.
    const bool paused = minimized_ || !focused_ || background_;
    if (paused == paused_) return;
    paused_ = paused;
    engine.notifyApplicationPause(paused);
}

}  // namespace sky
