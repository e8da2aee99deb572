#include "game/LevelWatch.h"

#include <algorithm>

#include "content/course/LevelFile.h"
#include "game/FlowUi.h"
#include "game/Levels.h"
#include "platform/core/Engine.h"
#include "platform/core/FileRead.h"
#include "platform/core/Log.h"
#include "platform/core/SceneFile.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky {

namespace {
constexpr const char* kErrorCanvas = "LevelWatchErrors";
}  // namespace

LevelWatch::LevelWatch(int level, LevelCourseOptions options)
    : level_(level), options_(std::move(options)) {}

LevelWatch::Look LevelWatch::look(Engine& engine) {
    const std::string& file = options_.courseFile;
    std::string text, error;
    std::vector<std::string> problems;
    if (!readDataFile(assetPath(file), LevelFile::kMaxBytes, text, &error)) {
        // A file gone for a moment (an editor saving by rename) is one more text to compare.
        text.clear();
        problems.push_back(printableText(file, 1024) + ": " + error);
    }
    if (read_ && text == seen_) return Look::Unchanged;
    seen_ = text;
    read_ = true;
    auto level = std::make_shared<LevelRecord>();
    std::vector<std::string> warnings;
    if (problems.empty())
        LevelFile::parse(text, printableText(file, 1024), *level, problems, &warnings);
    if (!problems.empty()) {
        errors_ = problems;
        for (const std::string& p : problems) Log::error(p);
        Log::error(file + ": the edit is not played; the level stays as it was");
        showErrors(engine);
        return Look::Refused;
    }
    for (const std::string& w : warnings) Log::warning(w);
    errors_.clear();
    pending_ = std::move(level);

    // The camera in use and where it stands, to be put back once the rebuilt level has run
    // its first frame (the car's start-up puts its cameras at the first one).
    if (auto* car = engine.findObjectOfType<RavoVehicleController>()) {
        if (Camera* cam = VehicleCameraRig::currentCamera(*car)) {
            restoreCamera_ = true;
            cameraIndex_ = car->indexCamera;
            cameraPosition_ = cam->transform().position();
            cameraRotation_ = cam->transform().rotation();
        }
    }
    Log::info(file + ": changed; " + Levels::sceneName(level_) + " is built again");
    engine.loadScene(Levels::sceneName(level_));
    reloading_ = true;
    return Look::Reloaded;
}

bool LevelWatch::build(Engine& engine) {
    if (!read_) {
        // The first build reads the file as the level always does and remembers the text, so
        // the first look compares against what was built.
        std::string error;
        read_ = readDataFile(assetPath(options_.courseFile), LevelFile::kMaxBytes, seen_, &error);
        if (!read_) seen_.clear();
        read_ = true;
        auto level = std::make_shared<LevelRecord>();
        std::vector<std::string> ignored;
        if (LevelFile::parse(seen_, printableText(options_.courseFile, 1024), *level, ignored))
            pending_ = std::move(level);
    }
    const std::vector<GameObject*> before = engine.rootObjects();
    if (pending_) {
        LevelCourseOptions o = options_;
        o.courseLevel = pending_;
        std::vector<std::string> problems;
        if (BuildLevelCourse(engine, level_, o, nullptr, &problems)) {
            built_ = pending_;
            pending_.reset();
            if (reloading_) ++reloads_;
            reloading_ = false;
            builtAtFrame_ = engine.time().frameCount;
            return true;
        }
        pending_.reset();
        errors_ = problems;
        if (built_) {
            // It read but did not build: the last version that did comes back, with the
            // reasons over it.
            std::vector<GameObject*> made;
            for (GameObject* o2 : engine.rootObjects())
                if (std::find(before.begin(), before.end(), o2) == before.end()) made.push_back(o2);
            engine.destroyImmediate(made);
            Log::error(options_.courseFile + ": the edit is not played; the level stays as it was");
        } else {
            return false;  // the level's own error screen stands
        }
    }
    LevelCourseOptions o = options_;
    o.courseLevel = built_;
    const bool ok =
        built_ ? BuildLevelCourse(engine, level_, o) : BuildLevelCourse(engine, level_, options_);
    if (ok && !errors_.empty()) showErrors(engine);
    reloading_ = false;
    builtAtFrame_ = engine.time().frameCount;
    return ok;
}

void LevelWatch::showErrors(Engine& engine) {
    if (GameObject* old = engine.find(kErrorCanvas)) engine.destroyImmediate(*old);
    GameObject& canvas = flowui::canvas(engine, kErrorCanvas, 70);
    std::string text = "THE EDIT IS NOT PLAYED:";
    for (std::size_t i = 0; i < errors_.size() && i < 6; ++i)
        text += "\n" + printableText(errors_[i], 160);
    flowui::image(engine, "Backdrop", canvas.transform(), Vec2(0.5f, 0.0f), Vec2(0.0f, 170.0f),
                  Vec2(1860.0f, 300.0f), Color(0.3f, 0.05f, 0.05f, 0.85f));
    flowui::label(engine, "Errors", canvas.transform(), Vec2(0.5f, 0.0f), Vec2(0.0f, 170.0f),
                  Vec2(1800.0f, 280.0f), text, 28.0f, TextAnchor::MiddleLeft,
                  Color(1.0f, 0.85f, 0.8f, 1.0f));
}

void LevelWatch::onEndOfFrame(Engine& engine) {
    if (restoreCamera_ && !reloading_ && engine.time().frameCount > builtAtFrame_) {
        // The rebuilt level has had its first frame: its car is set up.
        if (auto* car = engine.findObjectOfType<RavoVehicleController>()) {
            restoreCamera_ = false;
            if (car->indexCamera != cameraIndex_) car->EnableCameras(cameraIndex_);
            car->indexCamera = cameraIndex_;
            if (Camera* cam = VehicleCameraRig::currentCamera(*car)) {
                cam->transform().setPositionAndRotation(cameraPosition_, cameraRotation_);
                ++camerasKept_;
            }
        }
        return;
    }
    const double now = clock ? clock() : engine.time().realtimeSinceStartup;
    if (now - lastLook_ < interval) return;
    lastLook_ = now;
    if (engine.activeSceneName() != Levels::sceneName(level_)) return;
    look(engine);
}

}  // namespace sky
