#pragma once
// A level scene as the game plays it: the course, the player's car, the level UI (the
// "ControlGravi" prefab with its scene controller), the finish volume, the outer volume that
// encloses the playable area, the death zones and fuel stops, the HUD with the speed and the
// level, the full-screen fade that leads to a restart, the level music, the applause, the
// click and the advert service.
//
// The course comes from the level's file (assets/levels/levelNN.json) through the course
// kit, which makes the road, the volumes, the props, the sky and the autopilot's route; the
// game puts its own behaviour on the volumes and wires them to the car and the controller.
// A level without a file yet plays on a plain stand-in: a straight road to a finish line,
// and the screen and the log say so. The same builder makes the tiny levels the flow tests
// play.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class Animator;
class Engine;
struct CourseBuild;
struct LevelRecord;
class GameObject;
class RavoSceneController;
class RavoVehicleController;

struct LevelVolume {
    Vec3 center{0.0f};
    Vec3 size{4.0f};
    int fuel = 20;  ///< l added by a fuel stop
};

struct LevelCourseOptions {
    /// The level file the course is built from (below the assets root, or absolute); empty:
    /// the stand-in straight of the fields below.
    std::string courseFile;
    /// The level already read (the designer's watch keeps the last good one): built instead
    /// of reading `courseFile`, which still names it in messages.
    std::shared_ptr<const LevelRecord> courseLevel;

    // The stand-in straight.
    float length = 120.0f;  ///< m from the start to the finish line
    float width = 14.0f;    ///< m, the road
    /// m of road ahead of the start; 0: on past the finish. A shorter road ends in a drop
    /// out of the playable area.
    float roadLength = 0.0f;
    std::vector<LevelVolume> deathZones;
    std::vector<LevelVolume> gasStations;
    /// The level's look: road and car meshes, a sun and a chase camera (off in flow tests,
    /// which need only what plays).
    bool look = true;
    /// Says on screen and in the log that the course stands in for the level's own.
    bool standInNotice = true;

    // The player's car, as the command line sets it up.
    std::string driveFile;      ///< scripted inputs; empty = none
    std::string telemetryFile;  ///< one CSV row per physics step; empty = none
    std::string carFile;        ///< car settings over the default records; empty = none
    bool autopilot = false;     ///< an AI driver takes the car to the finish
    /// Called on the car before anything wakes (tests).
    std::function<void(RavoVehicleController&)> tune;
};

/// What the builder made, for tests; every pointer lives as long as the scene.
struct LevelCourse {
    RavoSceneController* controller = nullptr;
    RavoVehicleController* car = nullptr;
    GameObject* centre = nullptr;  ///< the car's centre object, tagged "COM"
    GameObject* finish = nullptr;
    GameObject* outerVolume = nullptr;
    std::vector<GameObject*> deathZones, gasStations;
    Animator* fade = nullptr;
    GameObject* hud = nullptr;
    Vec3 start{0.0f};
    /// The course the kit built from the level's file; null on the stand-in.
    std::shared_ptr<const CourseBuild> course;
};

/// The level file of level `level` when the level has one: "levels/levelNN.json" for the
/// levels built from files (1 … kLevelsWithFiles), empty for the rest.
std::string levelFileOf(int level);
inline constexpr int kLevelsWithFiles = 12;
/// The levels among 1 … kLevelsWithFiles whose file is in the game's assets, by number.
std::vector<int> levelFilesPresent();

/// Builds level `level` into the engine's current scene. False, with the reasons logged
/// (and in `errors`), when a file the options name cannot be read or holds an error, or the
/// level UI cannot be placed; nothing of the level is left then but a screen that shows
/// the reasons (each naming the file and the place in it) and leads back to the menu.
bool BuildLevelCourse(Engine& engine, int level, const LevelCourseOptions& options,
                      LevelCourse* out = nullptr, std::vector<std::string>* errors = nullptr);

}  // namespace sky
