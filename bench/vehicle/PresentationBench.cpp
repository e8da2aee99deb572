// What the car's presentation costs per frame: every presentation rule of the game's own car
// (its model's lamps, wheel meshes and needles, the exhaust, smoke and dust emission, the
// gauge values and a new skid segment under every wheel) on the shared test course, one dent
// of its model's body, and what the skid-mark meshes cost the renderer to bring up to date
// when their trails grow, sent whole or only the part a segment changed, on a real offscreen
// GL context.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GlResources.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "scene/DriveScene.h"
#include "support/BenchWindow.h"
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/PresentationCar.h"
#include "vehicle/presentation/SkidMarks.h"
#include "vehicle/presentation/VehicleLights.h"

namespace sky {
namespace {

constexpr float kStep = 0.02f;

// The game's car circling the skid pad at a steady speed with every lamp it has on, its
// engine smoking, and marks wherever it rolls (so every wheel lays a segment every frame).
struct CirclingCar {
    Engine engine;
    DriveScene scene;
    test::PresentationCar made;
    bool ok = false;

    CirclingCar() {
        engine.addSystem<PhysicsWorld>();
        PhysicMaterialRef asphalt;
        DriveSceneOptions o = test::prefabCarScene(
            made,
            [&](const TestCourse& c, Vec3& p, float& h) {
                asphalt = c.asphalt;
                p = c.skidPadCenter + Vec3(-15.0f, 0.0f, 0.0f);
                h = 0.0f;
            },
            [&](RavoVehicleController& c) {
                OtherGroundClass road;
                road.physicMaterial = asphalt;
                road.continuousMarking = true;
                c._skidMarks.otherGround.push_back(road);
            });
        o.courseOptions.groundTriangles = 20000;
        ok = buildDriveScene(engine, o, &scene);
        if (!ok) return;
        RavoVehicleController& car = *scene.car;
        for (int i = 0; i < 50; ++i) engine.runFrame(kStep);
        VehicleLights::MainLightsRequest(car);
        VehicleLights::HeadlightsRequest(car);
        VehicleLights::WarningLightsRequest(car);
        car.vehicleLife = car._damage.damageSupported * 0.2f;
        for (int i = 0; i < 400; ++i) step();
    }
    void step() {
        RavoVehicleController& car = *scene.car;
        car.verticalInput = car.KMh < 40.0f ? 0.6f : 0.1f;
        car.horizontalInput = 0.45f;
        engine.runFrame(kStep);
    }
};

// Each iteration runs one whole frame untimed, then times the car's presentation rules once
// more with every wheel's last segment put far away, so each of them writes a new one: the
// cost of a frame in which the whole car slides.
void BM_PresentationRulesOneCar(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    CirclingCar rig;
    if (!rig.ok) {
        state.SkipWithError("the scene did not build");
        return;
    }
    RavoVehicleController& car = *rig.scene.car;
    long long segments = 0;
    for (auto _ : state) {
        rig.step();
        for (Vec3& p : car.lastPoint) p = Vec3(1e4f);
        int before = 0;
        for (const auto& [slot, v] : car.currentIndexes) before += v;
        const auto t0 = std::chrono::steady_clock::now();
        car.LightsManager();
        car.UpdateWheelMeshes();
        car.ParticlesEmitter();
        car.SpeedometerAndOthers();
        car.CheckGroundForSKidMarks();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        int after = 0;
        for (const auto& [slot, v] : car.currentIndexes) after += v;
        segments += after != before ? 1 : 0;
    }
    state.counters["kmh"] = car.KMh;
    state.counters["framesWithNewSegments"] =
        benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PresentationRulesOneCar)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same rules while the car rolls without marking: the frames of ordinary driving.
void BM_PresentationRulesOneCarRolling(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    CirclingCar rig;
    if (!rig.ok) {
        state.SkipWithError("the scene did not build");
        return;
    }
    RavoVehicleController& car = *rig.scene.car;
    car._skidMarks.otherGround.pop_back();
    for (auto _ : state) {
        rig.step();
        const auto t0 = std::chrono::steady_clock::now();
        car.LightsManager();
        car.UpdateWheelMeshes();
        car.ParticlesEmitter();
        car.SpeedometerAndOthers();
        car.CheckGroundForSKidMarks();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_PresentationRulesOneCarRolling)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One dent of the model's body at the nose: what a crash costs in the frame its dent is made
// (at most every 0.2 s, however many hits arrive meanwhile).
void BM_DentTheBody(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    CirclingCar rig;
    if (!rig.ok || !rig.made.shell) {
        state.SkipWithError("the scene did not build");
        return;
    }
    RavoVehicleController& car = *rig.scene.car;
    GameObject& body = *rig.made.shell;
    const std::vector<Vec3> original = body.getComponent<MeshFilter>()->mesh()->vertices();
    const Vec3 nose = car.transform().transformPoint(Vec3(0.0f, 0.55f, 2.08f));
    const Vec3 push = car.transform().transformDirection(Vec3(0.0f, 0.0f, -0.4f));
    for (auto _ : state) car.DeformMesh(body, original, body.transform(), nose, push);
    state.counters["vertices"] = static_cast<double>(original.size());
}
BENCHMARK(BM_DentTheBody)->Unit(benchmark::kMicrosecond);

// Four wheels' mark meshes of the default size (2400 vertices, 7200 indices each), their
// trails well under way, grown by one segment each at a time: written as a change of the
// whole mesh (`whole`: the whole trail is sent again) or as a part edit, as the car writes
// them (only the new pair and its few indices are sent).
struct MarkTrails {
    static constexpr int N = 2400;
    std::vector<std::shared_ptr<Mesh>> meshes;
    int segment = 0;

    MarkTrails() {
        for (int k = 0; k < 4; ++k) {
            auto mesh = std::make_shared<Mesh>("marks");
            mesh->setVertices(std::vector<Vec3>(N, Vec3(0.0f)));
            mesh->setNormals(std::vector<Vec3>(N, kWorldUp));
            mesh->setUv(std::vector<Vec2>(N, Vec2(0.0f)));
            mesh->setColors(std::vector<Color>(N, Color(0.15f, 0.15f, 0.15f, 0.9f)));
            mesh->setTriangles(std::vector<std::uint32_t>(3 * N, 0u));
            mesh->markDynamic();
            mesh->setBounds(Bounds{Vec3(0.0f, 0.0f, 10.0f), Vec3(20.0f, 1.0f, 20.0f)});
            meshes.push_back(std::move(mesh));
        }
        for (int i = 0; i < 600; ++i) lay(false);
    }
    // One segment per trail along a gentle curve, joined to the one before.
    void lay(bool whole) {
        ++segment;
        const int v = (2 * segment) % N + N;
        for (int k = 0; k < 4; ++k) {
            const float z = static_cast<float>(segment % 600) * 0.05f;
            const Vec3 c(static_cast<float>(k) * 1.5f - 2.0f + std::sin(z * 0.2f), 0.04f, z);
            const std::uint32_t q[6] = {
                static_cast<std::uint32_t>((v - 2) % N), static_cast<std::uint32_t>((v - 4) % N),
                static_cast<std::uint32_t>((v - 3) % N), static_cast<std::uint32_t>((v - 3) % N),
                static_cast<std::uint32_t>((v - 1) % N), static_cast<std::uint32_t>((v - 2) % N)};
            const auto a = static_cast<std::size_t>((v - 1) % N);
            const auto b = static_cast<std::size_t>((v - 2) % N);
            const auto at = static_cast<std::size_t>((3 * v - 6) % (3 * N));
            Mesh& mesh = *meshes[static_cast<std::size_t>(k)];
            if (whole) {
                mesh.edit(0, [&](std::vector<Vec3>& vs, std::vector<Vec3>&, std::vector<Color>&,
                                 std::vector<Vec2>&, std::vector<std::uint32_t>& t) {
                    vs[a] = c + Vec3(-0.15f, 0, 0);
                    vs[b] = c + Vec3(0.15f, 0, 0);
                    for (std::size_t i = 0; i < 6; ++i) t[at + i] = q[i];
                });
                continue;
            }
            mesh.editPart(0,
                          [&](std::vector<Vec3>& vs, std::vector<Vec3>&, std::vector<Color>&,
                              std::vector<Vec2>&, std::vector<std::uint32_t>& t, Mesh::Part& part) {
                              vs[a] = c + Vec3(-0.15f, 0, 0);
                              vs[b] = c + Vec3(0.15f, 0, 0);
                              part.vertex(a);
                              part.vertex(b);
                              for (std::size_t i = 0; i < 6; ++i) {
                                  t[at + i] = q[i];
                                  part.index(at + i);
                              }
                          });
        }
    }
};

// The four trails in view of a camera. Each iteration lays one segment on each trail (or
// none: 0), then submits a frame; the difference from 0 is what bringing the grown trails up
// to date costs the frame, sent whole (1) or in part (2).
void BM_SkidMarkFrame(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    const int how = static_cast<int>(state.range(0));
    Window* w = bench::sharedWindow(false);
    if (!w) {
        state.SkipWithError("no GL context");
        return;
    }
    Engine e;
    auto& r = e.addSystem<GlRenderer>(w->drawableSize().x, w->drawableSize().y);
    if (!r.ok()) {
        state.SkipWithError(r.error().c_str());
        return;
    }
    GameObject& cam = e.createObject("Camera");
    cam.addComponent<Camera>();
    cam.transform().setPosition(Vec3(0.0f, 12.0f, -10.0f));
    cam.transform().lookAt(Vec3(0.0f, 0.0f, 8.0f));
    auto material = std::make_shared<Material>(*Shader::find("SkidMarks"));
    material->setMainTexture(SkidMarks::GenerateTextureAndNormalMap(true));
    material->setTexture("_NormalMap", SkidMarks::GenerateTextureAndNormalMap(false));
    MarkTrails trails;
    for (const auto& mesh : trails.meshes) {
        GameObject& o = e.createObject("SkidMesh");
        o.addComponent<MeshFilter>().setMesh(mesh);
        o.addComponent<MeshRenderer>().setSharedMaterial(material);
    }
    for (int i = 0; i < 3; ++i) e.runFrame(1.0f / 60.0f);
    r.finish();
    for (auto _ : state) {
        if (how != 0) trails.lay(how == 1);
        const auto t0 = std::chrono::steady_clock::now();
        r.render(e);
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        r.finish();
    }
    state.counters["triangles"] = r.stats().triangles;
}
BENCHMARK(BM_SkidMarkFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("none_whole_part")
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// The upload alone: the four grown trails brought up to date on the GPU (GL's own copy of
// each, as the renderer keeps it), sent whole (1) or in part (2), without drawing a frame.
void BM_SkidMarkUpload(benchmark::State& state) {
    Log::setMinimumLevel(LogLevel::Error);
    const bool whole = state.range(0) == 1;
    if (!bench::sharedWindow(false)) {
        state.SkipWithError("no GL context");
        return;
    }
    auto token = std::make_shared<GlContextToken>();
    MarkTrails trails;
    for (const auto& mesh : trails.meshes) GlMesh::ensure(*mesh, token);
    for (auto _ : state) {
        trails.lay(whole);
        for (const auto& mesh : trails.meshes) GlMesh::ensure(*mesh, token);
    }
    for (const auto& mesh : trails.meshes) mesh->gpu().reset(nullptr);
}
BENCHMARK(BM_SkidMarkUpload)->Arg(1)->Arg(2)->ArgName("whole_part")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sky

BENCHMARK_MAIN();
