#pragma once
// Builds a level file into the scene: the course's drawn and solid geometry (one object per
// material, its triangle collider made from the same vertices), its trigger volumes, moving
// and loose obstacles, props, the ground around it, the sun and the sky. Courses are built
// when the level loads rather than baked by a tool: the file is the only thing a designer
// edits and the game ships, an edit shows on the next load, and the build (a few thousand
// triangles per kilometre) is quick enough not to need a cache.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/course/LevelRecords.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicMaterial.h"

namespace sky {

class BoxCollider;
class Component;
class ComponentRegistry;
class CourseMover;
class Engine;
class GameObject;
class Light;
class MeshCollider;

/// A trigger volume of the course. The game's behaviour for it (finishing, leaving the map,
/// dying, refuelling) is a component the level file names; the kit puts it on the volume when
/// that type is registered.
struct CourseVolume {
    std::string kind;  ///< "Finish", "OutOfMap", "DeathZone", "GasStation"; the object's name
    GameObject* object = nullptr;
    BoxCollider* trigger = nullptr;
    Vec3 center{0.0f};               ///< world centre of the box
    Vec3 size{0.0f};                 ///< m, across, up, along
    float heading = 0.0f;            ///< degrees about up
    std::string component;           ///< the type the file names; empty for none
    Component* behaviour = nullptr;  ///< that component, when its type is registered
};

struct CourseRoutePoint {
    Vec3 position{0.0f};
    float speedKMh = 0.0f;  ///< the autopilot's target speed from here on
};

/// Where one of the level's own cameras stands and how it first looks.
struct CourseCameraSpot {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool follow = false;  ///< keeps its distance from the car instead of turning to it
    float volume = 1.0f;
};

/// One drawn object of the course's static geometry.
struct CourseLayerObject {
    GameObject* object = nullptr;
    MeshCollider* collider = nullptr;  ///< null for what is drawn but not solid
    std::string layer;                 ///< its name below the course's root
};

struct CourseBuild {
    std::string file;
    LevelRecord level;           ///< as read
    GameObject* root = nullptr;  ///< "Course": everything the kit made is below it
    Vec3 start{0.0f};            ///< where the car stands (on the road's surface)
    float startHeading = 0.0f;   ///< degrees about up, 0 = +Z
    float length = 0.0f;         ///< m of centre line
    std::vector<CourseVolume> volumes;
    std::vector<CourseRoutePoint> route;
    /// The level's own cameras, in the file's order; the scene puts them on the car.
    std::vector<CourseCameraSpot> cameras;
    /// The physics material of each ground (the colliders carry these very objects), so a
    /// scene can point a car's ground entries at them.
    std::array<PhysicMaterialRef, kGroundKindCount> grounds;
    std::vector<CourseLayerObject> layers;
    std::vector<CourseMover*> movers;
    std::vector<GameObject*> crates;
    std::vector<GameObject*> cones;
    Light* sun = nullptr;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};  ///< of everything built but the ground around it
    std::vector<std::string> warnings;

    /// The first volume of a kind; null when there is none.
    const CourseVolume* volume(std::string_view kind) const;
    std::vector<const CourseVolume*> volumesOf(std::string_view kind) const;
};

struct CourseBuildOptions {
    /// Component types the volumes may name (null: ComponentRegistry::global()).
    const ComponentRegistry* registry = nullptr;
    /// Messages also go to the developer log.
    bool log = true;
};

/// Reads `levelFile` (relative to the assets root, or absolute) and builds it into the
/// engine's scene (adding a physics world when the engine has none). False, with every
/// reason in `errors` and the log and nothing left in the scene, when the file cannot be
/// read or holds an error.
bool buildCourse(Engine& engine, const std::string& levelFile, CourseBuild* out,
                 std::vector<std::string>* errors);

/// Registers the kit's component types (the moving obstacle) for scene files.
void registerCourseComponents(ComponentRegistry& registry);
bool buildCourse(Engine& engine, const std::string& levelFile, const CourseBuildOptions& options,
                 CourseBuild* out, std::vector<std::string>* errors);
/// Builds a level already read; `name` names it in messages.
bool buildCourse(Engine& engine, const LevelRecord& level, const std::string& name,
                 const CourseBuildOptions& options, CourseBuild* out,
                 std::vector<std::string>* errors);

}  // namespace sky
