#pragma once
// Everything one run of the game stands on: the stored preferences, the window and its GL
// context (none when headless), the engine with its systems in frame order, and the frame
// loop that runs the starting scene.
//
// Systems, in the order their hooks run: input (polls SDL in a window, injected events when
// headless), app services, app lifecycle, the input-to-UI bridge, the UI, the physics world,
// the renderer (GPU in a window, the null one headless), the sound (silent headless or with
// --nosound). The UI comes before the renderer so its batches are in the renderer's 2D layer
// when the frame is drawn; the physics world comes before it so interpolated bodies are drawn
// between their last two steps.
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "platform/app/AppSetup.h"

namespace sky {

class AudioSystem;
class Engine;
class PrefsStore;
class Renderer;
class UiSystem;
class Window;

class GameHost {
public:
    GameHost();
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    /// Opens what `options` ask for and registers the build's scenes. False, with `error`
    /// saying what failed, when the window or its renderer cannot be made.
    bool start(const Options& options, std::string& error);

    /// Loads the starting scene and runs frames until a limit of the options or a quit,
    /// taking the screenshot if one was asked for, then completes the outputs (telemetry,
    /// sound recording). The process exit status: 0 on success, 1 when the run or any of
    /// its outputs failed, 2 for an unknown scene (a command-line mistake; its recording is
    /// thrown away).
    int run();

    Engine& engine() { return *engine_; }
    Window* window() { return window_.get(); }
    Renderer& renderer() { return *renderer_; }
    UiSystem& ui() { return *ui_; }
    AudioSystem& audio() { return *audio_; }
    const AppSystems& app() const { return app_; }

private:
    int runScene();
    bool takeScreenshot();

    Options options_;
    std::unique_ptr<PrefsStore> prefs_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;  // destroyed before the window: GL objects need the context
    AppSystems app_;
    UiSystem* ui_ = nullptr;
    Renderer* renderer_ = nullptr;
    AudioSystem* audio_ = nullptr;
    bool screenshotFailed_ = false;
};

}  // namespace sky
