#include "app/GameHost.h"

#include <cstdio>

#include "app/GameSetup.h"
#include "platform/app/AppRunner.h"
#include "platform/app/InputUiBridge.h"
#include "platform/app/PlatformAppServices.h"
#include "platform/app/Window.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Image.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"

namespace sky {

GameHost::GameHost() = default;

GameHost::~GameHost() {
    // The engine's objects and the renderer let go of GL objects; the context must still be
    // there, and current.
    if (window_) window_->makeCurrent();
    engine_.reset();
    window_.reset();
}

bool GameHost::start(const Options& options, std::string& error) {
    options_ = options;
    prefs_ = std::make_unique<PrefsStore>(PrefsStore::resolvePath(options.prefs));

    WindowSettings settings;
    if (!makeWindowSettings(options.display, settings, error)) return false;
    if (!options.headless) {
        window_ = Window::open(settings, error);
        if (!window_) return false;
    }

    engine_ = std::make_unique<Engine>();
    Engine& engine = *engine_;
    engine.setPrefs(prefs_.get());
    engine.random().setSeed(options.seed);
    Random::shared().setSeed(options.seed);

    app_ = installAppSystems(engine, window_.get());
    if (options.tiltKeys)
        app_.input->setTiltKeys(options.tiltKeys->first, options.tiltKeys->second);
    if (options.platform) app_.services->setPlatform(*options.platform);
    if (options.touch) app_.input->setTouchScreenEmulation(true);
    ui_ = &engine.addSystem<UiSystem>();
    engine.addSystem<InputUiBridge>(*app_.input, *ui_, window_.get());
    engine.addSystem<PhysicsWorld>();

    glm::ivec2 size(settings.width, settings.height);
    if (window_) {
        size = window_->drawableSize();
        auto& gl = engine.addSystem<GlRenderer>(size.x, size.y);
        if (!gl.ok()) {
            error = "the renderer could not start on " + window_->glVersion() + ": " + gl.error();
            return false;
        }
        renderer_ = &gl;
        UiSystem* ui = ui_;
        Renderer* renderer = renderer_;
        window_->addResizeListener([ui, renderer](int w, int h) {
            renderer->setDrawableSize(w, h);
            ui->setScreenSize(Vec2(static_cast<float>(w), static_cast<float>(h)));
        });
    } else {
        renderer_ = &engine.addSystem<NullRenderer>(size.x, size.y);
    }
    ui_->setScreenSize(Vec2(static_cast<float>(size.x), static_cast<float>(size.y)));
    Renderer* renderer = renderer_;
    ui_->setBatchSink([renderer](const Batch2D& b) { renderer->submit2D(b); });

    // The sound works out what is heard at the end of every frame; headless runs are silent
    // without touching OpenAL, so they repeat exactly on any machine.
    AudioOptions audio;
    audio.noSound = options.noSound || options.headless;
    if (options.audioOut) audio.outputFile = *options.audioOut;
    audio_ = &engine.addSystem<AudioSystem>(audio);

    registerAllComponentsOnce();
    registerAllScenes(engine, options);
    return true;
}

bool GameHost::takeScreenshot() {
    const Image image = renderer_->readPixels();
    std::string error;
    if (image.empty()) {
        error = "the renderer gave no picture";
    } else if (WritePng(*options_.screenshot, image, &error)) {
        Log::info("screenshot of frame " + std::to_string(engine_->time().frameCount) + " (" +
                  std::to_string(image.width) + "x" + std::to_string(image.height) + ") in " +
                  *options_.screenshot);
        return true;
    }
    Log::error("could not save the screenshot: " + error);
    return false;
}

int GameHost::run() {
    Engine& engine = *engine_;
    std::string scene = options_.scene;
    if (scene.empty()) {
        if (engine.scenes().count() == 0) {
            Log::error("the build has no scenes");
            return 1;
        }
        scene = engine.scenes().all().front().name;
    }
    if (!engine.scenes().find(scene)) {
        std::string known;
        for (const auto& s : engine.scenes().all()) known += " " + s.name;
        std::fprintf(stderr, "skyway: unknown scene \"%s\"; known scenes:%s\n", scene.c_str(),
                     known.c_str());
        return 2;
    }
    if (!engine.loadSceneNow(scene)) return 1;

    FrameLoopOptions loop;
    loop.frames = options_.frames;
    loop.seconds = options_.seconds;
    if (options_.screenshot && options_.frames) {
        loop.screenshotAfterFrame = *options_.frames;
        loop.screenshot = [this](Engine&) { screenshotFailed_ = !takeScreenshot(); };
        // A picture of frame N shows the same moment of the game on any machine.
        loop.fixedFrameSeconds = kHeadlessFrameSeconds;
    }
    // Headless runs take frames of a fixed length so that they repeat exactly; a window runs
    // on real time.
    const FrameLoopResult result =
        window_ ? runWindowed(engine, *window_, {}, loop) : runHeadless(engine, loop);

    if (options_.screenshot && (!result.screenshotTaken || screenshotFailed_)) {
        if (!result.screenshotTaken)
            Log::error("no screenshot: the game ended after " + std::to_string(result.frames) +
                       " of " + std::to_string(loop.screenshotAfterFrame) + " frames");
        return 1;
    }
    return 0;
}

}  // namespace sky
