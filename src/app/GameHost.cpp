#include "app/GameHost.h"

#include <cstdio>
#include <filesystem>

#include "app/GameSetup.h"
#include "game/LevelWatch.h"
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
#include "vehicle/TelemetryRecorder.h"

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

    // A run that ends by itself (after N frames or S seconds) is for what it leaves behind,
    // a picture, a recording, a table, and needs no one to watch it: with no display it is
    // drawn off screen. A run that lasts until quit is for playing, and unseen it would only
    // run on where no one can stop it: with no display it is refused.
    DisplayOptions display = options.display;
    display.offscreenWithoutDisplay = options.frames.has_value() || options.seconds.has_value();
    WindowSettings settings;
    if (!makeWindowSettings(display, settings, error)) return false;
    if (!options.headless) {
        const bool noDisplay = !missingDisplay().empty();
        window_ = Window::open(settings, error);
        if (!window_) {
            if (noDisplay && !settings.offscreenWithoutDisplay)
                error +=
                    "; --headless runs without a window, and --frames N or --seconds S draws "
                    "off screen";
            return false;
        }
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
    // without touching OpenAL, so they repeat exactly on any machine, unless they record,
    // which needs no sound card.
    AudioOptions audio;
    audio.noSound = options.noSound || (options.headless && !options.audioOut);
    if (options.audioOut) audio.outputFile = *options.audioOut;
    audio_ = &engine.addSystem<AudioSystem>(audio);
    if (options.audioOut && audio_->device().output() != AudioOutput::File) {
        error = audio_->device().recordingError().empty() ? audio_->device().description()
                                                          : audio_->device().recordingError();
        return false;
    }

    registerAllComponentsOnce();
    registerAllScenes(engine, options);
    return true;
}

namespace {

/// Why the picture in `path` is not `image`, or empty when it is. Only a file is read back
/// (a pipe or a device cannot be): a disk that took part of the file and said nothing
/// would otherwise pass for a saved picture.
std::string unlikeWritten(const std::string& path, const Image& image) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return {};
    Image back;
    std::string error;
    if (!ReadPng(path, back, &error)) return "it does not read back (" + error + ")";
    if (back.width != image.width || back.height != image.height || back.rgba != image.rgba)
        return "it reads back as another picture";
    return {};
}

}  // namespace

bool GameHost::takeScreenshot() {
    const Image image = renderer_->readPixels();
    const std::string& path = *options_.screenshot;
    std::string error;
    if (image.empty()) {
        error = "the renderer gave no picture";
    } else if (WritePng(path, image, &error)) {
        const std::string why = unlikeWritten(path, image);
        if (why.empty()) {
            Log::info("screenshot of frame " + std::to_string(engine_->time().frameCount) + " (" +
                      std::to_string(image.width) + "x" + std::to_string(image.height) + ") in " +
                      path);
            return true;
        }
        error = path + ": " + why;
        // What is there is not the picture: nothing is better than a broken file under its
        // name.
        std::error_code ec;
        std::filesystem::remove(std::filesystem::canonical(path, ec), ec);
    }
    Log::error("could not save the screenshot: " + error);
    return false;
}

int GameHost::run() {
    const int status = runScene();
    // A refused run keeps nothing; a finished one completes what it wrote, and fails when
    // any of it could not be.
    bool complete = true;
    if (status != 2 && engine_) {
        for (TelemetryRecorder* t : engine_->findObjectsOfType<TelemetryRecorder>(true)) {
            std::string error;
            if (!t->finish(&error)) {
                Log::error(error);
                complete = false;
            }
        }
    }
    if (audio_ && options_.audioOut) {
        if (status == 2) {
            audio_->device().discardRecording();
        } else {
            audio_->device().close();  // logs why when it fails
            if (!audio_->device().recordingError().empty()) complete = false;
        }
    }
    return status == 0 && !complete ? 1 : status;
}

int GameHost::runScene() {
    Engine& engine = *engine_;
    std::string scene = options_.scene;
    if (scene.empty()) {
        if (engine.scenes().count() == 0) {
            Log::error("the build has no scenes");
            return 1;
        }
        // The game's first scene is the one at build index 0 (the main menu); a build
        // without one starts in the first scene registered.
        const SceneEntry* first = engine.scenes().find(0);
        scene = first ? first->name : engine.scenes().all().front().name;
    }
    if (!engine.scenes().find(scene)) {
        std::string known;
        for (const auto& s : engine.scenes().all()) known += " " + s.name;
        std::fprintf(stderr, "skyway: unknown scene \"%s\"; known scenes:%s\n", scene.c_str(),
                     known.c_str());
        return 2;
    }
    // A scene that could not be built may still show why (a level's broken file): in a
    // window the player gets to read it, and a watched level plays once its file is mended.
    // The run fails all the same unless it is.
    const bool built = engine.loadSceneNow(scene);
    auto* watch = engine.system<LevelWatch>();
    if (!built && !window_ && !watch) return 1;

    FrameLoopOptions loop;
    loop.frames = options_.frames;
    loop.seconds = options_.seconds;
    if (options_.screenshot && options_.frames) {
        loop.screenshotAfterFrame = *options_.frames;
        loop.screenshot = [this](Engine&) { screenshotFailed_ = !takeScreenshot(); };
        // A picture of frame N shows the same moment of the game on any machine.
        loop.fixedFrameSeconds = kHeadlessFrameSeconds;
    }
    // A recording follows the game's clock, so its frames are of a fixed length too: the
    // file holds the same sound, however long the machine takes to draw each frame.
    if (options_.audioOut) loop.fixedFrameSeconds = kHeadlessFrameSeconds;
    // Headless runs take frames of a fixed length so that they repeat exactly; a window runs
    // on real time.
    const FrameLoopResult result =
        window_ ? runWindowed(engine, *window_, {}, loop) : runHeadless(engine, loop);

    // Mended by the watch, or left for the menu from the screen that said what was wrong.
    const bool recovered =
        built || (watch && watch->reloads() > 0) || engine.activeSceneName() != scene;
    if (options_.screenshot && (!result.screenshotTaken || screenshotFailed_)) {
        if (!result.screenshotTaken)
            Log::error("no screenshot: the game ended after " + std::to_string(result.frames) +
                       " of " + std::to_string(loop.screenshotAfterFrame) + " frames");
        return 1;
    }
    return recovered ? 0 : 1;
}

}  // namespace sky
