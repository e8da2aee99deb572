#pragma once
// A level scene as the game plays it, on a plain stand-in course until the level's own
// course is built: a straight road from the start to a finish line, the player's car, the
// level UI (the "ControlGravi" prefab with its scene controller), the finish volume, the
// outer volume that encloses the playable area, any death zones and fuel stops asked for,
// the HUD with the speed and the level, the full-screen fade that leads to a restart, the
// level music, the applause, the click and the advert service. The screen and the log say
// that the course is a stand-in.
//
// The same builder makes the tiny levels the flow tests play.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"

namespace sky {

class Animator;
class Engine;
class GameObject;
class RavoSceneController;
class RavoVehicleController;

struct LevelVolume {
    Vec3 center{0.0f};
    Vec3 size{4.0f};
    int fuel = 20;  ///< l added by a fuel stop
};

struct LevelCourseOptions {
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
};

/// Builds level `level` into the engine's current scene. False, with the reasons logged
/// (and in `errors`), when a file the options name cannot be read or the level UI cannot
/// be placed.
bool BuildLevelCourse(Engine& engine, int level, const LevelCourseOptions& options,
                      LevelCourse* out = nullptr, std::vector<std::string>* errors = nullptr);

}  // namespace sky
