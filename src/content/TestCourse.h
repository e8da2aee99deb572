#pragma once
// The shared test course: a small proving ground every driving test, benchmark and the
// sandbox use. Flat ground, a 20 % slope, a jump ramp (about 10 m at 80 km/h), a thin wall at
// the end of its own lane, an ice patch with its own physics material, a gravel patch tagged
// "Gravel", a terrain patch with two texture layers, a skid pad and a route of waypoints
// around the start for drivers to follow.
//
// The course is physics only; `pieces` describes each solid as plain data (size, pose,
// colour) so a renderer can draw it without this file knowing about rendering.
#include <string>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicMaterial.h"

namespace sky {

class Collider;
class Engine;
class GameObject;
class Rigidbody;
class WheelCollider;

struct TestCourseOptions {
    /// 0: the flat ground is one box. Otherwise it is a triangle mesh of at least this many
    /// triangles (a square grid), as a level's ground would be.
    int groundTriangles = 0;
};

/// One solid of the course, as data.
struct CoursePiece {
    std::string name;
    enum class Kind { Box, Terrain } kind = Kind::Box;
    Vec3 center{0.0f};        ///< world position of the box's centre (terrain: its corner)
    Vec3 size{1.0f};          ///< full edge lengths (terrain: width, height range, length)
    Vec3 eulerDegrees{0.0f};  ///< orientation
    Color colour{0.5f, 0.5f, 0.5f, 1.0f};
    GameObject* object = nullptr;
};

struct TestCourse {
    Vec3 start{0.0f};           ///< where a car starts, on the flat ground
    float startHeading = 0.0f;  ///< degrees about up, 0 = +Z
    std::vector<Vec3> route;    ///< a loop of waypoints on flat ground, clear of every obstacle
    std::vector<CoursePiece> pieces;

    PhysicMaterialRef asphalt;  ///< the ground's and the obstacles' material
    PhysicMaterialRef ice;      ///< only on the ice patch
    PhysicMaterialRef gravel;   ///< only on the gravel patch

    GameObject* ground = nullptr;
    GameObject* slope = nullptr;
    GameObject* ramp = nullptr;
    GameObject* wall = nullptr;
    GameObject* icePatch = nullptr;
    GameObject* gravelPatch = nullptr;
    GameObject* terrain = nullptr;

    float groundTop = 0.0f;    ///< height of the flat ground's surface
    float slopeGrade = 0.2f;   ///< rise over run of the slope
    Vec3 slopeSpot{0.0f};      ///< a point on the slope's surface halfway up
    Vec3 slopeUphill{0.0f};    ///< unit direction up the slope, in the ground plane
    Vec3 rampApproach{0.0f};   ///< a start 60 m before the ramp, facing it (+Z)
    Vec3 rampLip{0.0f};        ///< middle of the ramp's top edge
    Vec3 wallLaneStart{0.0f};  ///< start of the lane that ends in the wall (+Z)
    Vec3 wallCenter{0.0f};     ///< middle of the wall's near face
    float wallThickness = 0.2f;
    Vec3 iceCenter{0.0f};      ///< surface point in the middle of the ice patch
    Vec3 gravelCenter{0.0f};   ///< surface point in the middle of the gravel patch
    Vec3 terrainCenter{0.0f};  ///< ground point in the middle of the terrain patch
    Vec3 skidPadCenter{0.0f};  ///< centre of a clear circle of flat ground
    float skidPadRadius = 0.0f;
    Vec3 highSpeedStart{0.0f};     ///< start of the long clear straight (+Z)
    float highSpeedLength = 0.0f;  ///< m of clear ground ahead of it
    int groundTriangles = 0;       ///< triangles of the mesh ground (0 for the box)
};

/// Builds the course into the engine's scene (adding a PhysicsWorld if the engine has none).
TestCourse buildTestCourse(Engine& engine, const TestCourseOptions& options = {});

/// Settings of the four-wheeled test body.
struct TestBodyOptions {
    float mass = 2000.0f;
    float wheelMass = 150.0f;
    float wheelRadius = 0.35f;
    float spring = 45000.0f;
    float damper = 2500.0f;
    float targetPosition = 0.5f;
    float travel = 0.25f;
    float forwardStiffness = 1.5f;
    float sidewaysStiffness = 0.8f;
    float wheelDampingRate = 0.75f;
    float speedThreshold = 1000.0f;
    int stepsBelow = 30;
    int stepsAbove = 30;
    Vec3 chassisSize{1.8f, 0.7f, 4.2f};
    Vec3 chassisCenter{0.0f, 0.6f, 0.0f};
    Vec3 centerOfMass{0.0f, 0.45f, 0.0f};
    float track = 1.6f;      ///< between left and right wheel mounts
    float wheelBase = 2.6f;  ///< between front and rear wheel mounts
    float mountHeight = 0.45f;
    bool continuousCollisionDetection = true;
};

/// The test body's parts; wheels in the order front left, front right, rear left, rear right.
struct WheeledBody {
    GameObject* object = nullptr;
    Rigidbody* body = nullptr;
    Collider* chassis = nullptr;
    WheelCollider* wheels[4] = {nullptr, nullptr, nullptr, nullptr};
};

/// A body of the kind the car is: a chassis box on four physics wheels with the game's
/// default friction curves. `position` is the body's origin (the chassis bottom sits
/// chassisCenter.y - chassisSize.y / 2 above it).
WheeledBody buildTestBody(Engine& engine, const Vec3& position, float headingDegrees = 0.0f,
                          const TestBodyOptions& options = {});

/// Height of the body's origin above flat ground when it rests with the suspension at its
/// target position.
float testBodyRestHeight(const TestBodyOptions& options = {});

}  // namespace sky
