#pragma once
// The level file: a course described as pieces laid end to end along a path, plus what stands
// around it. This comment and assets/levels/README.md are the format's documentation; the
// field lists below are what a loader reads (exact names, Fields.h rules: a value of the wrong
// kind is an error naming the file and the JSON path, a number outside its range is brought
// inside with a warning, an unknown field is a warning).
//
//   {
//     "version": 1,
//     "name": "First road",
//     "origin": [0, 0, 0], "heading": 0,
//     "road": {"width": 8, "ground": "Asphalt", "markings": true, "kerbs": true,
//              "signs": true, "barriers": "None", "thickness": 0.8, "speed": 60},
//     "pieces": [
//       {"type": "Straight", "length": 80},
//       {"type": "Curve", "radius": 70, "angle": 35, "banking": 4},
//       {"type": "Kicker", "length": 6, "height": 1.5, "speed": 85},
//       {"type": "Gap", "length": 12, "drop": 0.5},
//       {"type": "Straight", "length": 40, "ground": "Gravel"}],
//     "start": {"at": 6},
//     "finish": {"at": -10, "component": "Finish"},
//     "outOfMap": {"margin": 60, "component": "OutOfMap"},
//     "deathZones": [{"at": 120, "height": -2, "size": [30, 4, 24], "water": true}],
//     "pits": {"component": "DeathOfMap"},
//     "gasStations": [{"at": 200, "offset": 0, "component": "GasStation",
//                      "fields": {"fuel": 20}}],
//     "obstacles": [{"type": "Slider", "at": 150, "travel": 5, "period": 3}],
//     "props": [{"type": "Cone", "at": 40, "offset": -3, "count": 6, "spacing": 5}],
//     "route": [],
//     "scenery": {"timeOfDay": 16, "fog": true, "ground": {"kind": "Grass"},
//                 "trees": {"count": 120}, "rocks": {"count": 40}}
//   }
//
// The path. Pieces follow each other from "origin" in the direction "heading" (degrees about
// up, 0 = +Z, 90 = +X). A piece starts where the one before it ended, at its height and
// heading. Distances along the path ("at") are metres of centre line from the origin, a gap
// counted by its length; a negative "at" counts back from the end of the course. "offset" is
// metres to the right of the centre line (negative: left), "height" metres above the road's
// surface at that spot (over a gap: above the straight line between its two lips).
//
// Pieces ("type" picks one; the other fields depend on it, absent ones keep the defaults
// given in the records below):
//   Straight  length, width, slope, banking, ground, barriers, speed
//   Curve     radius, angle (+ right, - left), width, slope, banking (+ lifts the outer edge),
//             ground, barriers, speed
//   Ramp      length, height (the rise; negative for a ramp down), foot (metres at the low
//             end over which the slope eases in from level), width, ground, speed
//   Kicker    length, height (of its lip; the face steepens towards the lip), width, ground,
//             speed
//   Gap       length, drop (how much lower the far side is), pit (a death zone below), speed
//   Bridge    length, width (narrow), slope, rails, ground (Wood), speed
//   Planks    length, plankWidth, spacing (between the two planks' centres), slope, ground
//             (Wood), speed: one plank under each pair of wheels, nothing between them
//   Bumps     length, height, count, width, ground, speed
//   Tunnel    length (straight) or radius and angle (curved), width, height (clearance),
//             slope, ground, speed
// "width" 0 takes the road's; "ground" Default takes the road's (bridges and planks: Wood);
// "barriers" Default takes the road's; "speed" 0 takes the road's. Banking and slopes meet
// their neighbours without a step: banking eases in and out over each end of its piece.
//
// Grounds: Asphalt, Gravel, Grass, Dirt, Ice, Snow, Wood, Concrete. Every surface of a ground
// is a collider tagged with the ground's name and carrying the course's physics material of
// that name, so a car's ground entry matches it by tag ("groundTag": "Gravel") or, when the
// scene links it, by material (CourseBuild::grounds).
//
// Volumes (each a named scene object with a trigger box; "component" names a component type
// to put on it when that type is registered, "fields" its fields):
//   start       at, offset, heading (relative to the path): where the car stands
//   finish      at, offset, size (0: the road's width + 2 m by 6 m by 4 m), arch; "Finish"
//   outOfMap    margin, below, above around everything built, or an explicit size centred
//               on the course; "OutOfMap"
//   deathZones  at, offset, height (of the zone's top), size, heading, water; "DeathZone"
//   gasStations at, offset, height, size, heading, canopy; "GasStation"
// A gap with "pit" true adds a death zone filling the gap below its lower lip; "pits" names
// the component (and fields) every such zone carries.
//
// Obstacles: Slider (a block sweeping across the road: size, travel, period, phase), Lift (a
// bar rising out of the road and sinking back: size, travel, period, phase), Spinner (a bar
// turning about its middle: size, speed), Crates (a stack of loose boxes: size of one, columns,
// rows, mass). Sliders, lifts and spinners are kinematic bodies moved in physics steps;
// crates are dynamic and topple when hit.
//
// Props: Tree, Rock, Cone, Barrier, Chevron, Arrow at at/offset/heading, with "count" copies
// "spacing" metres apart along the path; Chevron and Arrow point "direction" Left, Right or
// Ahead. The kit adds its own: chevron boards on the outside of bends and arrows before ramps
// and kickers (road.signs), kerbs along bends (road.kerbs), and the trees and rocks of the
// scenery scattered away from the road.
//
// Route: the autopilot's points with target speeds. Empty: points every 10 m along the centre
// line (across gaps too) with the speed of the piece they lie on. Otherwise the listed
// points ({"at", "offset", "height", "speed"}), in order.
//
// Cameras: cameras of the level's own beside the course, at at/offset/height, each first
// aimed at the spot 1 m above where the car starts. The camera key reaches them after the
// car's own cameras, in the order listed. Left to itself ("follow" false) a camera stays where
// it stands and turns to keep the car in view; with "follow" it keeps its start distance from
// the car across and along the course, at its own height and turn (the car's world-placed
// camera settings). "volume" is how loud the world is heard through it (0.0001 … 1).
//
// Scenery: timeOfDay (hours; sets where the sun stands and its colour), sunAzimuth, the sky's
// three colours and ambient share, fog, the ground around the course (kind, height, size,
// hills, flat strip beside the road, seed; lowered under water zones) and the scattered trees
// and rocks (count, seed, near, far).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "content/course/CoursePieceRecords.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"

namespace sky {

enum class SignDirection { Right, Left, Ahead };
constexpr std::array<std::string_view, 3> enumNames(SignDirection) {
    return {"Right", "Left", "Ahead"};
}

enum class ObstacleType { Slider, Lift, Spinner, Crates };
constexpr std::array<std::string_view, 4> enumNames(ObstacleType) {
    return {"Slider", "Lift", "Spinner", "Crates"};
}

enum class PropType { Tree, Rock, Cone, Barrier, Chevron, Arrow };
constexpr std::array<std::string_view, 6> enumNames(PropType) {
    return {"Tree", "Rock", "Cone", "Barrier", "Chevron", "Arrow"};
}

/// Fields of a component named in the file, kept as JSON until the component exists.
struct ComponentFields {
    Json value = Json::object();
};
void jsonRead(const Json& j, ComponentFields& v, ReadContext& ctx);
Json jsonWrite(const ComponentFields& v, WriteContext& ctx);

// ---- the road and its pieces --------------------------------------------------------------

struct CourseRoadRecord {
    float width = 8.0f;                       ///< m, edge to edge
    GroundKind ground = GroundKind::Asphalt;  ///< of every piece that gives none
    float thickness = 0.8f;                   ///< m, of the deck under the surface
    float speed = 60.0f;                      ///< km/h, the autopilot's target by default
    bool markings = true;                     ///< centre dashes and edge lines on hard roads
    bool kerbs = true;                        ///< red and white kerbs along bends
    bool signs = true;                        ///< chevron boards at bends, arrows before ramps
    Sides barriers = Sides::None;             ///< along straights and bends

    template <class V>
    void fields(V& v) {
        v("width", width, Range{2, 60});
        v("ground", ground);
        v("thickness", thickness, Range{0.1, 10});
        v("speed", speed, Range{5, 400});
        v("markings", markings);
        v("kerbs", kerbs);
        v("signs", signs);
        v("barriers", barriers);
    }
};

// ---- places on the course -----------------------------------------------------------------

struct CourseStartRecord {
    float at = 6.0f;       ///< m along the path
    float offset = 0.0f;   ///< m right of the centre line
    float heading = 0.0f;  ///< degrees, relative to the path's direction there

    template <class V>
    void fields(V& v) {
        v("at", at);
        v("offset", offset, Range{-100, 100});
        v("heading", heading, Range{-360, 360});
    }
};

struct CourseFinishRecord {
    float at = -8.0f;       ///< m along the path (negative: from the end)
    float offset = 0.0f;    ///< m right of the centre line
    Vec3 size{0.0f};        ///< m (across, up, along); 0 = road width + 2 by 6 by 4
    bool arch = true;       ///< the finish arch over the volume
    std::string component;  ///< type put on the volume when registered
    ComponentFields componentFields;

    template <class V>
    void fields(V& v) {
        v("at", at);
        v("offset", offset, Range{-100, 100});
        v("size", size);
        v("arch", arch);
        v("component", component);
        v("fields", componentFields);
    }
};

struct CourseOutOfMapRecord {
    float margin = 60.0f;  ///< m around everything built, sideways
    float below = 30.0f;   ///< m under the lowest thing built
    float above = 80.0f;   ///< m over the highest thing built
    Vec3 size{0.0f};       ///< m; non-zero: this box, centred on the course, instead
    std::string component;
    ComponentFields componentFields;

    template <class V>
    void fields(V& v) {
        v("margin", margin, Range{5, 5000});
        v("below", below, Range{1, 5000});
        v("above", above, Range{1, 5000});
        v("size", size);
        v("component", component);
        v("fields", componentFields);
    }
};

/// What the death zones the gaps make for themselves carry.
struct CoursePitsRecord {
    std::string component;  ///< type put on every pit when registered
    ComponentFields componentFields;

    template <class V>
    void fields(V& v) {
        v("component", component);
        v("fields", componentFields);
    }
};

struct CourseDeathZoneRecord {
    float at = 0.0f;
    float offset = 0.0f;
    float height = -2.0f;           ///< m, of the zone's top above the road there
    Vec3 size{30.0f, 4.0f, 30.0f};  ///< m (across, up, along)
    float heading = 0.0f;           ///< degrees, relative to the path's direction there
    bool water = false;             ///< a water surface on the zone's top
    std::string component;
    ComponentFields componentFields;

    template <class V>
    void fields(V& v) {
        v("at", at);
        v("offset", offset, Range{-2000, 2000});
        v("height", height, Range{-500, 500});
        v("size", size);
        v("heading", heading, Range{-360, 360});
        v("water", water);
        v("component", component);
        v("fields", componentFields);
    }
};

struct CourseGasStationRecord {
    float at = 0.0f;
    float offset = 0.0f;
    float height = 0.0f;           ///< m, of the volume's floor above the road there
    Vec3 size{8.0f, 5.0f, 10.0f};  ///< m (across, up, along)
    float heading = 0.0f;          ///< degrees, relative to the path's direction there
    bool canopy = true;            ///< a roof on posts with two pumps
    std::string component;
    ComponentFields componentFields;

    template <class V>
    void fields(V& v) {
        v("at", at);
        v("offset", offset, Range{-2000, 2000});
        v("height", height, Range{-100, 100});
        v("size", size);
        v("heading", heading, Range{-360, 360});
        v("canopy", canopy);
        v("component", component);
        v("fields", componentFields);
    }
};

// ---- obstacles and props ------------------------------------------------------------------

struct CourseObstacleRecord {
    ObstacleType type = ObstacleType::Slider;
    float at = 0.0f;
    float offset = 0.0f;          ///< m, the middle of its travel
    Vec3 size{2.0f, 1.2f, 2.0f};  ///< m (across, up, along); Crates: one crate
    float travel = 5.0f;          ///< m, Slider: side to side; Lift: how high it rises
    float period = 4.0f;          ///< s for one full cycle
    float phase = 0.0f;           ///< 0 … 1 of a cycle at the level's start
    float speed = 60.0f;          ///< degrees per second, Spinner
    int columns = 3;              ///< Crates: side by side
    int rows = 2;                 ///< Crates: on top of each other
    float mass = 40.0f;           ///< kg, each crate

    template <class V>
    void fields(V& v) {
        v("type", type);
        v("at", at);
        v("offset", offset, Range{-100, 100});
        v("size", size);
        switch (type) {
            case ObstacleType::Slider:
            case ObstacleType::Lift:
                v("travel", travel, Range{0.1, 100});
                v("period", period, Range{0.2, 120});
                v("phase", phase, Range{0, 1});
                break;
            case ObstacleType::Spinner:
                v("speed", speed, Range{-720, 720});
                break;
            case ObstacleType::Crates:
                v("columns", columns, Range{1, 20});
                v("rows", rows, Range{1, 20});
                v("mass", mass, Range{1, 5000});
                break;
        }
    }
};

struct CoursePropRecord {
    PropType type = PropType::Cone;
    float at = 0.0f;
    float offset = 0.0f;
    float heading = 0.0f;  ///< degrees, relative to the path's direction there
    float scale = 1.0f;
    int count = 1;                                   ///< copies along the path
    float spacing = 4.0f;                            ///< m between copies
    SignDirection direction = SignDirection::Right;  ///< Chevron, Arrow

    template <class V>
    void fields(V& v) {
        v("type", type);
        v("at", at);
        v("offset", offset, Range{-2000, 2000});
        v("heading", heading, Range{-360, 360});
        v("scale", scale, Range{0.2, 10});
        v("count", count, Range{1, 500});
        v("spacing", spacing, Range{0.2, 500});
        v("direction", direction);
    }
};

struct CourseRoutePointRecord {
    float at = 0.0f;
    float offset = 0.0f;
    float height = 0.0f;  ///< m above the road there
    float speed = 0.0f;   ///< km/h, 0 = that of the piece the point lies on

    template <class V>
    void fields(V& v) {
        v("at", at);
        v("offset", offset, Range{-2000, 2000});
        v("height", height, Range{-100, 100});
        v("speed", speed, Range{0, 400});
    }
};

struct CourseCameraRecord {
    float at = 0.0f;
    float offset = 12.0f;  ///< m right of the centre line
    float height = 4.0f;   ///< m above the road there
    bool follow = false;   ///< keeps its distance from the car instead of turning to it
    float volume = 1.0f;   ///< listener volume while it is the one looked through

    template <class V>
    void fields(V& v) {
        v("at", at);
        v("offset", offset, Range{-2000, 2000});
        v("height", height, Range{-100, 500});
        v("follow", follow);
        v("volume", volume, Range{0.0001, 1});
    }
};

// ---- scenery ------------------------------------------------------------------------------

struct CourseGroundRecord {
    bool enabled = true;
    GroundKind kind = GroundKind::Grass;
    float height = -0.15f;  ///< m, world height of the plain (a little under a road at 0)
    float size = 1200.0f;   ///< m, edge of the square around the course's middle
    float hills = 18.0f;    ///< m, height of the hills away from the road
    float flat = 25.0f;     ///< m from the centre line kept level with the plain
    int seed = 1;

    template <class V>
    void fields(V& v) {
        v("enabled", enabled);
        v("kind", kind);
        v("height", height, Range{-1000, 1000});
        v("size", size, Range{50, 6000});
        v("hills", hills, Range{0, 300});
        v("flat", flat, Range{0, 500});
        v("seed", seed);
    }
};

struct CourseScatterRecord {
    int count = 0;
    int seed = 1;
    float nearest = 10.0f;    ///< m, closest to the road's edge
    float furthest = 220.0f;  ///< m, furthest from the centre line

    template <class V>
    void fields(V& v) {
        v("count", count, Range{0, 5000});
        v("seed", seed);
        v("near", nearest, Range{0, 2000});
        v("far", furthest, Range{1, 5000});
    }
};

struct CourseSceneryRecord {
    float timeOfDay = 14.0f;    ///< hours, 0 … 24: where the sun stands and its colour
    float sunAzimuth = 200.0f;  ///< degrees about up (0 = +Z) of the direction to the sun
    Color skyZenith{0.22f, 0.42f, 0.78f, 1.0f};
    Color skyHorizon{0.72f, 0.83f, 0.95f, 1.0f};
    Color skyGround{0.36f, 0.34f, 0.31f, 1.0f};
    float ambientIntensity = 0.55f;
    bool fog = true;
    Color fogColor{0.72f, 0.83f, 0.95f, 1.0f};
    float fogStart = 120.0f;  ///< m
    float fogEnd = 900.0f;    ///< m
    CourseGroundRecord ground;
    CourseScatterRecord trees{120, 1, 10.0f, 220.0f};
    CourseScatterRecord rocks{40, 2, 6.0f, 160.0f};

    template <class V>
    void fields(V& v) {
        v("timeOfDay", timeOfDay, Range{0, 24});
        v("sunAzimuth", sunAzimuth, Range{-360, 360});
        v("skyZenith", skyZenith);
        v("skyHorizon", skyHorizon);
        v("skyGround", skyGround);
        v("ambientIntensity", ambientIntensity, Range{0, 2});
        v("fog", fog);
        v("fogColor", fogColor);
        v("fogStart", fogStart, Range{0, 20000});
        v("fogEnd", fogEnd, Range{1, 20000});
        v("ground", ground);
        v("trees", trees);
        v("rocks", rocks);
    }
};

// ---- the file -----------------------------------------------------------------------------

struct LevelRecord {
    int version = 1;       ///< the format's version; this kit reads 1
    std::string name;      ///< for designers; the game names levels by their number
    Vec3 origin{0.0f};     ///< m, where the centre line begins
    float heading = 0.0f;  ///< degrees, the first piece's direction (0 = +Z)
    CourseRoadRecord road;
    std::vector<CoursePieceRecord> pieces;
    CourseStartRecord start;
    CourseFinishRecord finish;
    CourseOutOfMapRecord outOfMap;
    std::vector<CourseDeathZoneRecord> deathZones;
    CoursePitsRecord pits;
    std::vector<CourseGasStationRecord> gasStations;
    std::vector<CourseObstacleRecord> obstacles;
    std::vector<CoursePropRecord> props;
    std::vector<CourseRoutePointRecord> route;
    std::vector<CourseCameraRecord> cameras;
    CourseSceneryRecord scenery;

    template <class V>
    void fields(V& v) {
        v("version", version);
        v("name", name);
        v("origin", origin);
        v("heading", heading, Range{-360, 360});
        v("road", road);
        v("pieces", pieces);
        v("start", start);
        v("finish", finish);
        v("outOfMap", outOfMap);
        v("deathZones", deathZones);
        v("pits", pits);
        v("gasStations", gasStations);
        v("obstacles", obstacles);
        v("props", props);
        v("route", route);
        v("cameras", cameras);
        v("scenery", scenery);
    }
};

}  // namespace sky
