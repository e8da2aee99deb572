/*
 * Turns a level record into a drivable course in the engine's scene, in two stages. First the road
 * pieces, props and terrain are gathered as mesh data in shared layers, while trigger boxes and
 * cones are only noted as plans. Then a root object is created and the layers, obstacles, cones
 * and volumes become its children. Terrain has to exist before pieces and props ask for heights,
 * and volumes are planned before scenery because they reserve the areas that scattered trees and
 * rocks avoid. Each step of the second stage widens a shared bounding box, from which the
 * out-of-map volume is sized last.
 */
#include "content/course/CourseBuilder.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "content/course/CourseGeometry.h"
#include "content/course/CourseMover.h"
#include "content/course/CoursePath.h"
#include "content/course/CoursePieceBuilder.h"
#include "content/course/CourseProps.h"
#include "content/course/CourseSky.h"
#include "content/course/CourseTerrain.h"
#include "content/course/CourseTextures.h"
#include "content/course/LevelFile.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

namespace sky {
namespace {

using Layer = CourseGeometry::Layer;

/// Friction of each ground's physics material against a tyre or a body sliding on it.
float friction(GroundKind kind) {
    switch (kind) {
        case GroundKind::Asphalt:
            return 0.9f;
        case GroundKind::Gravel:
            return 0.6f;
        case GroundKind::Grass:
            return 0.55f;
        case GroundKind::Dirt:
            return 0.6f;
        case GroundKind::Ice:
            return 0.08f;
        case GroundKind::Snow:
            return 0.3f;
        case GroundKind::Wood:
            return 0.7f;
        case GroundKind::Concrete:
            return 0.85f;
    }
    // Reached only by a value outside the cases above; the switch has no default, so a new kind
    // gets this middling friction until it has its own case.
    return 0.6f;
}

class CourseBuilder {
public:
    // The engine, the level and the registry are kept by reference and must outlive the builder.
    // Without a registry in the options, component names are looked up in the global one.
    CourseBuilder(Engine& engine, const LevelRecord& level, const std::string& name,
                  const CourseBuildOptions& options)
        : engine_(engine),
          level_(level),
          name_(name),
          registry_(options.registry ? *options.registry : ComponentRegistry::global()),
          path_(level) {}

    // Good for one call per builder, since the plans, geometry and bounds pile up in members that
    // are not cleared. When it returns false, `out` is empty again and `errors` says why.
    bool build(CourseBuild& out);
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    // A trigger box decided on before any object exists. `fields` points into the level record, so
    // a plan is valid only as long as that record.
    struct VolumePlan {
        std::string kind;
        // Middle of the box, not its floor; the planning code converts from floor or top height.
        Vec3 center;
        Vec3 size;
        float heading;
        std::string component;
        const ComponentFields* fields = nullptr;
        std::string where;  ///< JSON path of its record, for messages
    };

    Vec3 standOn(float s, float offset) const;
    void planVolumes(const CoursePieceBuilder& pieces);
    void planProps(const CoursePieceBuilder& pieces);
    void makeLayers(CourseBuild& out, GameObject& root);
    void makeVolume(CourseBuild& out, GameObject& root, const VolumePlan& v);
    void makeObstacles(CourseBuild& out, GameObject& root);
    void makeCones(CourseBuild& out, GameObject& root);
    void route(CourseBuild& out) const;
    // Widens the course's bounds to take in one world point.
    void grow(const Vec3& p) {
        lo_ = glm::min(lo_, p);
        hi_ = glm::max(hi_, p);
    }

    Engine& engine_;
    const LevelRecord& level_;
    std::string name_;
    const ComponentRegistry& registry_;
    CoursePath path_;
    // Null until build() creates it; standOn() and planProps() use it without a check, so they
    // must run after that.
    std::unique_ptr<CourseTerrain> terrain_;
    // Everything static ends up here, merged by layer, and makeLayers() turns each layer into one
    // object.
    CourseGeometry geometry_;
    std::vector<VolumePlan> volumes_;
    // Kept out of the merged geometry because each cone becomes a separate object with its own
    // rigid body.
    std::vector<CoursePlacement> cones_;
    // Turned rectangles, as centre, half extents and heading, handed to the scattering of trees
    // and rocks.
    std::vector<CourseFootprint> keepOut_;
    // Starts inside out, so the first point given to grow() sets both corners, and lo_.x > hi_.x
    // means that no point has come in yet.
    Vec3 lo_{1e9f}, hi_{-1e9f};
};

// Gives the world position of a prop at distance `s`, `offset` to the side. On a road 8 m wide,
// offsets up to 4.2 m keep the path's height. Further out, a road 1 m above the ground lets the
// prop down onto it, while one 1.5 m above leaves it at path height, as beside a bridge. Ground
// higher than the road also passes the test and lifts the prop.
Vec3 CourseBuilder::standOn(float s, float offset) const {
    // Off the road's edge, a prop stands on the ground when the ground is close below.
    const PathFrame f = path_.frameAt(s);
    // pieceAt() can give a negative index when no piece matches; the first piece's width then
    // serves.
    const PathPiece& p = path_.pieces()[static_cast<std::size_t>(std::max(path_.pieceAt(s), 0))];
    Vec3 at = path_.pointAt(s, offset);
    if (std::fabs(offset) > p.width * 0.5f + 0.2f && terrain_->enabled()) {
        const float ground = terrain_->height(at.x, at.z);
        if (f.centre.y - ground < 1.2f) at.y = ground;
    }
    return at;
}

// Notes the trigger boxes of the finish, death zones, pits and gas stations, adds their visible
// parts to the geometry and reserves their ground. It reads the pits from `pieces`, so it runs
// after pieces.build().
void CourseBuilder::planVolumes(const CoursePieceBuilder& pieces) {
    const CourseFinishRecord& fin = level_.finish;
    const float fs = path_.resolve(fin.at);
    const PathFrame ff = path_.frameAt(fs);
    const float roadWidth = path_.pieces()[static_cast<std::size_t>(path_.pieceAt(fs))].width;
    Vec3 size = fin.size;
    // A size of exactly zero asks for one derived from the road: 8 m of road gives a box 10 m
    // wide, 6 m high and 4 m long.
    if (size == Vec3(0.0f)) size = Vec3(roadWidth + 2.0f, 6.0f, 4.0f);
    const Vec3 floor = path_.pointAt(fs, fin.offset);
    // Raised by half its height so that the box stands on the road: 6 m high puts the centre 3 m
    // up.
    volumes_.push_back({"Finish", floor + kWorldUp * (size.y * 0.5f), size, ff.heading,
                        fin.component, &fin.componentFields, "/finish"});
    if (fin.arch) {
        // The path's frame lies on the centre line; the copy is moved by the finish's offset so
        // that the arch stands where the trigger does.
        PathFrame archAt = ff;
        archAt.centre = floor;
        CourseProps::finishArch(geometry_, archAt, size.x, size.y + 1.0f);
    }
    for (std::size_t i = 0; i < level_.deathZones.size(); ++i) {
        const CourseDeathZoneRecord& d = level_.deathZones[i];
        const float s = path_.resolve(d.at);
        const float heading = path_.frameAt(s).heading + d.heading;
        const Vec3 top = path_.pointAt(s, d.offset, d.height);
        // A death zone's height is that of its top, and the box hangs below it: a top at -1 m with
        // a height of 4 m puts the centre at -3 m. Water is drawn at the same top.
        volumes_.push_back({"DeathZone", top - kWorldUp * (d.size.y * 0.5f), d.size, heading,
                            d.component, &d.componentFields, "/deathZones/" + std::to_string(i)});
        if (d.water) {
            CourseProps::water(geometry_, top, heading, Vec2(d.size.x, d.size.z));
            keepOut_.push_back({top, Vec2(d.size.x, d.size.z) * 0.5f, heading});
        }
    }
    // Pits come from the road pieces rather than from records of their own, so they share one
    // component and one set of fields, and messages about them name "/pits" without an index.
    for (const CoursePit& pit : pieces.pits())
        volumes_.push_back({"DeathZone", pit.centre, pit.size, pit.heading, level_.pits.component,
                            &level_.pits.componentFields, "/pits"});
    for (std::size_t i = 0; i < level_.gasStations.size(); ++i) {
        const CourseGasStationRecord& g = level_.gasStations[i];
        const float s = path_.resolve(g.at);
        const float heading = path_.frameAt(s).heading + g.heading;
        const Vec3 floorCentre = path_.pointAt(s, g.offset, g.height);
        volumes_.push_back({"GasStation", floorCentre + kWorldUp * (g.size.y * 0.5f), g.size,
                            heading, g.component, &g.componentFields,
                            "/gasStations/" + std::to_string(i)});
        if (g.canopy) CourseProps::gasStation(geometry_, floorCentre, heading, g.size);
        // Reserves 3 m beyond each side: a 10 by 6 m station has half extents of 5 and 3 m, which
        // become 8 and 6 m.
        keepOut_.push_back({floorCentre, Vec2(g.size.x, g.size.z) * 0.5f + Vec2(3.0f), heading});
    }
    // The finish reserves 4 m around its box, whether or not it has an arch.
    keepOut_.push_back({floor, Vec2(size.x, size.z) * 0.5f + Vec2(4.0f), ff.heading});
}

// Adds signs, the level's listed props and scattered scenery. The scattering reads keepOut_, so
// planVolumes() must have filled it by now.
void CourseBuilder::planProps(const CoursePieceBuilder& pieces) {
    for (const CoursePlacement& sign : pieces.signs()) CourseProps::add(geometry_, sign);
    for (const CoursePropRecord& r : level_.props) {
        for (int k = 0; k < r.count; ++k) {
            const float s = path_.resolve(r.at) + r.spacing * static_cast<float>(k);
            // A row stops at the end of the path: from 100 m at 5 m spacing, a path of 112 m gets
            // props at 100, 105 and 110 m, whatever the count still asks for.
            if (s > path_.length()) break;
            CoursePlacement p;
            p.type = r.type;
            p.position = standOn(s, r.offset);
            p.heading = path_.frameAt(s).heading + r.heading;
            p.scale = r.scale;
            p.direction = r.direction;
            // Made only from the index in the row and the distance, so the same level gives the
            // same seeds on every build. The second prop of a row, at 10 m, gets 7919 + 130 =
            // 8049.
            p.seed = static_cast<std::uint32_t>(k * 7919 + static_cast<int>(s * 13.0f));
            if (p.type == PropType::Cone)
                cones_.push_back(p);
            else
                CourseProps::add(geometry_, p);
        }
    }
    const CourseSceneryRecord& sc = level_.scenery;
    for (const CoursePlacement& p :
         CourseProps::scatter(sc.trees, PropType::Tree, path_, *terrain_, keepOut_))
        CourseProps::add(geometry_, p);
    for (const CoursePlacement& p :
         CourseProps::scatter(sc.rocks, PropType::Rock, path_, *terrain_, keepOut_))
        CourseProps::add(geometry_, p);
}

// Makes one object for each layer that holds geometry. Needs out.grounds filled, since solid
// layers take their physics material from it.
void CourseBuilder::makeLayers(CourseBuild& out, GameObject& root) {
    const GroundKind terrainGround = level_.scenery.ground.kind;
    std::map<std::string, GameObject*> groups;
    for (int i = 0; i < CourseGeometry::kLayerCount; ++i) {
        const auto layer = static_cast<Layer>(i);
        const CourseMeshBuilder& m = geometry_.layer(layer);
        if (m.empty()) continue;
        const CourseGeometry::LayerInfo info = CourseGeometry::info(layer, terrainGround);
        // "Road/Asphalt": the object "Asphalt" below a "Road" object below the root.
        std::string name = info.name;
        Transform* parent = &root.transform();
        if (auto slash = name.find('/'); slash != std::string::npos) {
            const std::string group = name.substr(0, slash);
            // A reference into the map: a group seen for the first time starts as null and is
            // created just below, and later layers with the same prefix find it and share the
            // parent.
            GameObject*& g = groups[group];
            if (!g) g = &engine_.createObject(group, &root.transform());
            parent = &g->transform();
            name = name.substr(slash + 1);
        }
        GameObject& o = engine_.createObject(name, parent);
        o.addComponent<MeshFilter>(m.makeMesh(info.name));
        auto& r = o.addComponent<MeshRenderer>();
        r.setSharedMaterial(CourseTextures::material(layer, terrainGround));
        // The ground and what lies flat on the road throw no shadow worth the drawing.
        r.castShadows =
            !(layer == Layer::Terrain || layer == Layer::Water || layer == Layer::MarkingEdge ||
              layer == Layer::MarkingCentre || layer == Layer::Kerb);
        // The collider stays null for layers that are only drawn.
        CourseLayerObject made{&o, nullptr, std::string(info.name)};
        if (info.solid) {
            // Tag and physics material come from the same ground kind, so what a contact reads
            // from the tag agrees with the friction it gets.
            o.setTag(std::string(groundName(info.ground)));
            auto& c = o.addComponent<MeshCollider>();
            c.setMesh(m.vertices, m.indices);
            c.setSharedMaterial(out.grounds[static_cast<std::size_t>(info.ground)]);
            made.collider = &c;
        }
        // The terrain is left out of the bounds, so that the out-of-map box is sized from the
        // course and not from the landscape around it.
        if (layer != Layer::Terrain)
            for (const Vec3& v : m.vertices) grow(v);
        out.layers.push_back(made);
    }
}

// Creates a trigger box and, if the plan names a component, its behaviour. An unregistered name
// gives only a warning and leaves a bare trigger, while errors in reading the fields go to
// `errors` and make build() fail.
void CourseBuilder::makeVolume(CourseBuild& out, GameObject& root, const VolumePlan& v) {
    GameObject& o = engine_.createObject(v.kind, &root.transform());
    o.transform().setPositionAndRotation(v.center, AngleAxis(v.heading, kWorldUp));
    auto& box = o.addComponent<BoxCollider>();
    box.setSize(v.size);
    box.setIsTrigger(true);
    CourseVolume made;
    made.kind = v.kind;
    made.object = &o;
    made.trigger = &box;
    made.center = v.center;
    made.size = v.size;
    made.heading = v.heading;
    made.component = v.component;
    if (!v.component.empty()) {
        if (const ComponentType* type = registry_.find(v.component)) {
            Component& c = type->create(o);
            made.behaviour = &c;
            // The fields are read only when the type takes some; otherwise the component keeps its
            // defaults.
            if (v.fields && type->hasFields()) {
                ReadContext ctx;
                ctx.file = name_;
                // "/deathZones/2" -> "deathZones", "2": the path the file's reader would give.
                for (std::size_t from = 1; from < v.where.size();) {
                    // The last part has no slash after it, so find() gives npos and the minimum
                    // cuts it to the length. For "/deathZones/2" the first pass takes 10
                    // characters from index 1, the second takes "2" from index 12, and `from` = 14
                    // ends the loop.
                    const std::size_t to = std::min(v.where.find('/', from), v.where.size());
                    ctx.push(v.where.substr(from, to - from));
                    from = to + 1;
                }
                ctx.push("fields");
                type->read(v.fields->value, c, ctx);
                errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
                warnings.insert(warnings.end(), ctx.warnings.begin(), ctx.warnings.end());
            }
        } else {
            // The behaviour of the volumes may not be part of this build yet; the course is
            // still drivable without it.
            warnings.push_back(name_ + ": " + v.where + "/component: no component type " +
                               quotedText(v.component) + " is registered; the " + v.kind +
                               " volume is left without one");
        }
    }
    out.volumes.push_back(made);
}

// Builds crates as free bodies that a car can push, and the other kinds as kinematic bodies driven
// by a CourseMover.
void CourseBuilder::makeObstacles(CourseBuild& out, GameObject& root) {
    for (std::size_t i = 0; i < level_.obstacles.size(); ++i) {
        const CourseObstacleRecord& r = level_.obstacles[i];
        const float s = path_.resolve(r.at);
        const PathFrame f = path_.frameAt(s);
        const Vec3 base = path_.pointAt(s, r.offset);
        if (r.type == ObstacleType::Crates) {
            for (int row = 0; row < r.rows; ++row)
                for (int col = 0; col < r.columns; ++col) {
                    // Centres the row on the base point, with 2 % of a crate's width as gap so
                    // that neighbours do not start in contact. Three crates 1 m wide stand at
                    // -1.02, 0 and 1.02 m.
                    const float across =
                        (static_cast<float>(col) - 0.5f * static_cast<float>(r.columns - 1)) *
                        r.size.x * 1.02f;
                    GameObject& o = engine_.createObject("Crate", &root.transform());
                    // The whole stack starts 1 cm above the road, with its rows touching: crates 1
                    // m high have their centres at 0.51 m, 1.51 m and so on.
                    o.transform().setPositionAndRotation(
                        base + f.flatRight * across +
                            kWorldUp * (r.size.y * (static_cast<float>(row) + 0.5f) + 0.01f),
                        AngleAxis(f.heading, kWorldUp));
                    o.addComponent<MeshFilter>(CreateCubeMesh(r.size));
                    o.addComponent<MeshRenderer>().setSharedMaterial(
                        CourseTextures::crateMaterial());
                    o.addComponent<BoxCollider>().setSize(r.size);
                    o.getComponent<BoxCollider>()->setSharedMaterial(
                        out.grounds[static_cast<std::size_t>(GroundKind::Wood)]);
                    auto& body = o.addComponent<Rigidbody>();
                    body.setMass(r.mass);
                    out.crates.push_back(&o);
                    grow(o.transform().position());
                }
            continue;
        }
        static const char* const names[] = {"Slider", "Lift", "Spinner"};
        // The enum value is the index, so Slider, Lift and Spinner must stay 0, 1 and 2 in this
        // order; crates never get here because of the `continue` above.
        GameObject& o = engine_.createObject(names[static_cast<int>(r.type)], &root.transform());
        o.addComponent<MeshFilter>(CreateCubeMesh(r.size));
        o.addComponent<MeshRenderer>().setSharedMaterial(CourseTextures::hazardMaterial());
        o.addComponent<BoxCollider>().setSize(r.size);
        o.getComponent<BoxCollider>()->setSharedMaterial(
            out.grounds[static_cast<std::size_t>(GroundKind::Concrete)]);
        auto& body = o.addComponent<Rigidbody>();
        // Kinematic, so the mover sets its pose and neither gravity nor a car's impact shifts it.
        body.setIsKinematic(true);
        body.setMass(1000.0f);
        auto& mover = o.addComponent<CourseMover>();
        mover.heading = f.heading;
        mover.period = r.period;
        mover.phase = r.phase;
        mover.travel = r.travel;
        mover.speed = r.speed;
        switch (r.type) {
            case ObstacleType::Slider:
                mover.motion = CourseMover::Motion::Slide;
                // Flush on the road: a moving body and the road never push each other.
                mover.origin = base + kWorldUp * (r.size.y * 0.5f);
                mover.axis = f.flatRight;
                break;
            case ObstacleType::Lift:
                // From hidden in the road to `travel` above its lowest point.
                mover.motion = CourseMover::Motion::Lift;
                // Starts with its top 5 cm under the road: a block 1 m high has its centre 0.55 m
                // below the surface.
                mover.origin = base - kWorldUp * (r.size.y * 0.5f + 0.05f);
                break;
            // Only spinners are left at this point.
            default:
                mover.motion = CourseMover::Motion::Spin;
                mover.origin = base + kWorldUp * (r.size.y * 0.5f);
                break;
        }
        // Must follow the settings above, since it works from the motion, origin and axis just
        // chosen.
        mover.place();
        out.movers.push_back(&mover);
        grow(mover.origin);
    }
}

// All cones share one mesh and one material; each has its own object, colliders and body, so that
// it can be knocked over alone.
void CourseBuilder::makeCones(CourseBuild& out, GameObject& root) {
    if (cones_.empty()) return;
    const CourseMeshBuilder& shape = CourseProps::coneMesh();
    auto mesh = shape.makeMesh("cone");
    auto material = CourseTextures::paintedMaterial();
    for (const CoursePlacement& p : cones_) {
        GameObject& o = engine_.createObject("Cone", &root.transform());
        // Starts 5 mm clear of the surface, so that the foot does not begin inside the ground.
        o.transform().setPositionAndRotation(p.position + kWorldUp * 0.005f,
                                             AngleAxis(p.heading, kWorldUp));
        o.transform().setLocalScale(Vec3(p.scale));
        o.addComponent<MeshFilter>(mesh);
        o.addComponent<MeshRenderer>().setSharedMaterial(material);
        // The foot is a box; the body a hull kept inside it by the physics engine's margin
        // around hulls (4 cm), so the cone stands on its foot and is touched where it is drawn.
        auto& foot = o.addComponent<BoxCollider>();
        foot.setSize(CourseProps::coneFoot());
        // The object's origin is at the bottom of the cone, so the box is raised by half its
        // height to rest on it.
        foot.setCenter(Vec3(0.0f, CourseProps::coneFoot().y * 0.5f, 0.0f));
        auto& c = o.addComponent<MeshCollider>();
        // Only points are given, no triangles; the collider is convex, so its shape is the hull
        // around them.
        c.setMesh(CourseProps::coneBodyHull(0.04f), {});
        c.setConvex(true);
        // Mass follows volume: 4 kg at scale 1, 13.5 kg at 1.5 and 32 kg at 2.
        o.addComponent<Rigidbody>().setMass(4.0f * p.scale * p.scale * p.scale);
        out.cones.push_back(&o);
        grow(p.position);
    }
}

// Writes the level's own route points, or, if it lists none, points along the centre line from the
// start to the end of the path.
void CourseBuilder::route(CourseBuild& out) const {
    // Speed of the road piece at `s`, or the level's general road speed where no piece is found.
    auto speedAt = [&](float s) {
        const int i = path_.pieceAt(s);
        return i < 0 ? level_.road.speed : path_.pieces()[static_cast<std::size_t>(i)].speed;
    };
    if (level_.route.empty()) {
        const float L = path_.length();
        // Enough steps to keep points at most 10 m apart: 95 m gives 10 steps of 9.5 m and 11
        // points. At least one step, so that a path of no length does not divide by zero.
        const int n = std::max(1, static_cast<int>(std::ceil(L / 10.0f)));
        for (int i = 0; i <= n; ++i) {
            const float s = L * static_cast<float>(i) / n;
            out.route.push_back({path_.pointAt(s, 0.0f), speedAt(s)});
        }
        return;
    }
    for (const CourseRoutePointRecord& r : level_.route) {
        const float s = path_.resolve(r.at);
        // A speed of zero or less in the record means the speed of the road at that point.
        out.route.push_back(
            {path_.pointAt(s, r.offset, r.height), r.speed > 0.0f ? r.speed : speedAt(s)});
    }
}

bool CourseBuilder::build(CourseBuild& out) {
    // Added before any collider or body is created. It stays in the engine even if the build fails
    // later.
    if (!engine_.system<PhysicsWorld>()) engine_.addSystem<PhysicsWorld>();
    out.file = name_;
    out.level = level_;
    out.length = path_.length();
    // One material per ground kind, stored at the kind's index, so that layers, crates and
    // obstacles can look theirs up directly and share it.
    for (int k = 0; k < kGroundKindCount; ++k) {
        const auto kind = static_cast<GroundKind>(k);
        out.grounds[static_cast<std::size_t>(k)] =
            std::make_shared<PhysicMaterial>(std::string(groundName(kind)), friction(kind));
    }

    // Water zones are collected here as well as in planVolumes() because the terrain takes its
    // basins on construction, before any volume is planned. Position and heading are worked out
    // the same way in both, so basin and water surface line up.
    std::vector<CourseTerrain::Basin> basins;
    for (const CourseDeathZoneRecord& d : level_.deathZones) {
        if (!d.water) continue;
        const float s = path_.resolve(d.at);
        basins.push_back({path_.pointAt(s, d.offset, d.height), Vec2(d.size.x, d.size.z) * 0.5f,
                          path_.frameAt(s).heading + d.heading});
    }
    terrain_ = std::make_unique<CourseTerrain>(level_.scenery.ground, path_, std::move(basins));

    CoursePieceBuilder pieces(level_, path_, *terrain_, geometry_);
    pieces.build();
    planVolumes(pieces);
    planProps(pieces);
    // Adds the terrain's mesh to the geometry in time for makeLayers(). Props have already asked
    // for heights, so height() must work without this step.
    terrain_->build(geometry_);

    const CourseStartRecord& st = level_.start;
    const float s0 = path_.resolve(st.at);
    out.start = path_.pointAt(s0, st.offset);
    // The sum can leave the range of one turn: a path heading of 350 degrees plus 20 becomes 10.
    out.startHeading = Repeat360(path_.frameAt(s0).heading + st.heading);
    route(out);
    for (const CourseCameraRecord& r : level_.cameras) {
        const float s = path_.resolve(r.at);
        CourseCameraSpot spot;
        spot.position = path_.pointAt(s, r.offset, r.height);
        // Aimed where the car stands, so the first look through it finds the car.
        const Vec3 look = out.start + kWorldUp - spot.position;
        // A camera within 1 mm of the aim point has no direction to look in and keeps its default
        // rotation.
        if (glm::dot(look, look) > 1e-6f) spot.rotation = LookRotation(look);
        spot.follow = r.follow;
        spot.volume = r.volume;
        out.cameras.push_back(spot);
    }

    {
        Engine::BuildScope scope(engine_);
        GameObject& root = engine_.createObject("Course");
        out.root = &root;
        makeLayers(out, root);
        makeObstacles(out, root);
        makeCones(out, root);
        for (const VolumePlan& v : volumes_) {
            makeVolume(out, root, v);
            // How far the box reaches from its centre, whatever its turn about up.
            const Vec3 reach(glm::length(Vec2(v.size.x, v.size.z)) * 0.5f, v.size.y * 0.5f,
                             glm::length(Vec2(v.size.x, v.size.z)) * 0.5f);
            // Half the diagonal of the floor plan covers every heading: a box 6 by 8 m has a
            // diagonal of 10 m and reaches 5 m along both x and z.
            grow(v.center - reach);
            grow(v.center + reach);
        }
        // Around everything built: leaving it means the car has left the course.
        const CourseOutOfMapRecord& om = level_.outOfMap;
        if (lo_.x > hi_.x) lo_ = hi_ = out.start;
        const Vec3 mid = (lo_ + hi_) * 0.5f;
        Vec3 size = om.size;
        Vec3 centre = mid;
        if (size == Vec3(0.0f)) {
            // With bounds from (0, 0, 0) to (100, 10, 200), a margin of 50, 20 below and 30 above,
            // the box measures 200 by 60 by 300. Its centre height is (0 - 20 + 10 + 30) / 2 = 10,
            // so it spans -20 to 40. A size given in the level is used as it is, centred on the
            // middle of the bounds.
            size = (hi_ - lo_) + Vec3(2.0f * om.margin, om.below + om.above, 2.0f * om.margin);
            centre.y = (lo_.y - om.below + hi_.y + om.above) * 0.5f;
        }
        // The bounds are handed out without the margins of the out-of-map box.
        out.boundsMin = lo_;
        out.boundsMax = hi_;
        makeVolume(
            out, root,
            {"OutOfMap", centre, size, 0.0f, om.component, &om.componentFields, "/outOfMap"});
        // Checked only after the last volume, so that one build reports the field errors of all of
        // them. Destroying the root takes its children along, and `out` is emptied because its
        // pointers lead to those objects.
        if (!errors.empty()) {
            engine_.destroyImmediate(root);
            out = CourseBuild{};
            return false;
        }
        // Comes after the check, so a failed build does not apply the level's sky.
        out.sun = &CourseSky::apply(engine_, level_.scenery, &root.transform());
    }
    return true;
}

}  // namespace

// Gives the first match in the order of building: finish, death zones, pits, gas stations,
// out-of-map; null if there is none. The pointer leads into `volumes` and ends with it.
const CourseVolume* CourseBuild::volume(std::string_view kind) const {
    for (const CourseVolume& v : volumes)
        if (v.kind == kind) return &v;
    return nullptr;
}

// Keeps the order of building, so death zones come in the order of the level's list. The pointers
// are valid only while `volumes` is unchanged.
std::vector<const CourseVolume*> CourseBuild::volumesOf(std::string_view kind) const {
    std::vector<const CourseVolume*> out;
    for (const CourseVolume& v : volumes)
        if (v.kind == kind) out.push_back(&v);
    return out;
}

// Builds from a record already in memory; `name` is used as the file name in messages. `out` and
// `errors` may be null, and errors are appended to what the list already holds.
bool buildCourse(Engine& engine, const LevelRecord& level, const std::string& name,
                 const CourseBuildOptions& options, CourseBuild* out,
                 std::vector<std::string>* errors) {
    CourseBuilder builder(engine, level, name, options);
    CourseBuild made;
    const bool ok = builder.build(made);
    // Done after build(), because a failed build resets `made` and would lose them.
    made.warnings.insert(made.warnings.end(), builder.warnings.begin(), builder.warnings.end());
    if (options.log) {
        for (const std::string& w : builder.warnings) Log::warning(w);
        for (const std::string& e : builder.errors) Log::error(e);
    }
    if (errors) errors->insert(errors->end(), builder.errors.begin(), builder.errors.end());
    if (out) *out = std::move(made);
    return ok;
}

// Reads the level file and passes the record on. If loading fails, the engine is left untouched
// and `out` is emptied.
bool buildCourse(Engine& engine, const std::string& levelFile, const CourseBuildOptions& options,
                 CourseBuild* out, std::vector<std::string>* errors) {
    LevelRecord level;
    std::vector<std::string> problems, warnings;
    if (!LevelFile::load(levelFile, level, problems, &warnings)) {
        if (options.log) {
            for (const std::string& w : warnings) Log::warning(w);
            for (const std::string& e : problems) Log::error(e);
        }
        if (errors) errors->insert(errors->end(), problems.begin(), problems.end());
        if (out) *out = CourseBuild{};
        return false;
    }
    if (options.log)
        for (const std::string& w : warnings) Log::warning(w);
    const bool ok = buildCourse(engine, level, levelFile, options, out, errors);
    // Put in front, so that warnings from reading the file come before those from building, as in
    // the log.
    if (out) out->warnings.insert(out->warnings.begin(), warnings.begin(), warnings.end());
    return ok;
}

bool buildCourse(Engine& engine, const std::string& levelFile, CourseBuild* out,
                 std::vector<std::string>* errors) {
    return buildCourse(engine, levelFile, CourseBuildOptions{}, out, errors);
}

// Lets a component record name a CourseMover. The obstacles do not depend on this, since
// makeObstacles() adds theirs directly.
void registerCourseComponents(ComponentRegistry& registry) {
    registry.add<CourseMover>("CourseMover");
}

}  // namespace sky
