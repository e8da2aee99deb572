/*
 * Builds one fixed scene and notes for each feature a world position where it can be seen. Those
 * positions are constants that follow from the objects' places and the light directions, so moving
 * an object, a light or the camera means checking them too. The flag changes by itself: its
 * component rewrites, on start and on every update, the mesh it shares with the mesh filter. The
 * scene can be built directly, which returns the positions, or through the registry, which drops
 * them.
 */
#include "platform/render/RenderTestPage.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/TextMesh.h"

namespace sky {
namespace {

constexpr int kFlagColumns = 12;
constexpr int kFlagRows = 6;
constexpr Vec2 kFlagSize{2.4f, 1.4f};

/// Waves the flag and swaps its colour every frame, so two frames in a row always differ in
/// both shape and colour: the upload of a changed mesh is what this part of the page shows.
class FlagWaver : public Component {
public:
    FlagWaver(std::shared_ptr<Mesh> mesh, Color a, Color b)
        : mesh_(std::move(mesh)), a_(a), b_(b) {}

    void onStart() override { rebuild(); }
    void onUpdate() override { rebuild(); }

private:
    // The frame number alone decides shape and colour, so a given frame looks the same in every
    // run. The remainder keeps the phase between 0 and 63 * 0.35 = 22.05 however long the program
    // runs.
    void rebuild() {
        const long long frame = engine().time().frameCount;
        const float phase = static_cast<float>(frame % 64) * 0.35f;
        std::vector<Vec3> v;
        for (int j = 0; j <= kFlagRows; ++j)
            for (int i = 0; i <= kFlagColumns; ++i) {
                float u = static_cast<float>(i) / kFlagColumns;
                float w = static_cast<float>(j) / kFlagRows;
                // The factor u holds the edge at u = 0 still and lets the swing grow up to 0.12 at
                // the other edge.
                float z = 0.12f * u * std::sin(u * 6.0f + phase);
                v.emplace_back((u - 0.5f) * kFlagSize.x, (w - 0.5f) * kFlagSize.y, z);
            }
        // Colours come first because the next line moves v away and its size is needed here.
        mesh_->setColors(std::vector<Color>(v.size(), frame % 2 == 0 ? a_ : b_));
        mesh_->setVertices(std::move(v));
        // The grid's layout stays the same, so the triangles are set on the first call and kept
        // afterwards.
        if (mesh_->triangleCount(0) == 0) {
            std::vector<std::uint32_t> idx;
            const auto row = static_cast<std::uint32_t>(kFlagColumns + 1);
            for (std::uint32_t j = 0; j < kFlagRows; ++j)
                for (std::uint32_t i = 0; i < kFlagColumns; ++i) {
                    std::uint32_t p = j * row + i;
                    // Clockwise seen from -Z, where the camera is.
                    idx.insert(idx.end(), {p, p + row, p + row + 1, p, p + row + 1, p + 1});
                }
            mesh_->setTriangles(std::move(idx));
        }
        mesh_->recalculateNormals();
        mesh_->recalculateBounds();
    }

    std::shared_ptr<Mesh> mesh_;
    Color a_, b_;
};

GameObject& box(Engine& e, const char* name, const Vec3& pos, float size, Color color) {
    GameObject& o = e.createObject(name);
    o.transform().setPosition(pos);
    o.addComponent<MeshFilter>(CreateCubeMesh(Vec3(size)));
    auto& r = o.addComponent<MeshRenderer>();
    auto m = std::make_shared<Material>("Standard");
    m->name = name;
    m->setColor(color);
    m->setFloat("_Glossiness", 0.35f);
    r.setSharedMaterial(std::move(m));
    return o;
}

}  // namespace

RenderTestPage BuildRenderTestPage(Engine& e) {
    RenderTestPage page;

    GameObject& cam = e.createObject("Main Camera");
    cam.setTag("MainCamera");
    const Vec3 eye(0, 5, -12);
    cam.transform().setPosition(eye);
    cam.transform().setRotation(LookRotation(Vec3(0, 1, 3) - eye));
    page.camera = &cam.addComponent<Camera>();
    page.camera->fieldOfView = 60;
    page.camera->farClipPlane = 300;
    // The offset points atan(0.45), about 24 degrees, above the view axis, which itself tilts down
    // by about 15, so the point lies above the horizon. Its depth of 200 stays within the far
    // plane at 300.
    page.skyPoint = eye + cam.transform().rotation() * Vec3(0, 0.45f, 1) * 200.0f;

    GameObject& sun = e.createObject("Sun");
    sun.transform().setRotation(LookRotation(Vec3(0.45f, -0.8f, 0.4f)));
    auto& sl = sun.addComponent<Light>();
    sl.type = LightType::Directional;
    sl.color = Color(1.0f, 0.96f, 0.9f, 1.0f);
    sl.intensity = 1.0f;
    sl.shadows = LightShadows::Soft;
    sl.shadowStrength = 0.85f;

    GameObject& ground = e.createObject("Ground");
    ground.addComponent<MeshFilter>(CreatePlaneMesh(Vec2(40.0f), 4));
    auto& gr = ground.addComponent<MeshRenderer>();
    auto gm = std::make_shared<Material>("Standard");
    gm->name = "Ground";
    gm->setColor(Color(0.55f, 0.55f, 0.52f, 1.0f));
    gm->setFloat("_Glossiness", 0.1f);
    gr.setSharedMaterial(gm);

    box(e, "Red Box", Vec3(-3, 0.75f, 1), 1.5f, Color(0.85f, 0.1f, 0.08f, 1.0f));
    page.redBoxTop = Vec3(-3, 1.5f, 1);
    // Sunlight moves 0.45 in x and 0.4 in z for every 0.8 it falls, so the shadow of the box's
    // top, 1.5 m up, is shifted by 0.84 and 0.75. It covers x from -2.91 to -1.41 and z from 1.0
    // to 2.5, which puts this point inside it and clear of the box's own footprint.
    page.shadowPoint = Vec3(-2.0f, 0, 2.0f);
    // More than the point light's range of 4 away from it, and on the side of the red box that the
    // shadow falls away from.
    page.openGroundPoint = Vec3(-2.0f, 0, -2.5f);

    box(e, "White Box", Vec3(3, 0.75f, -1), 1.5f, Color(0.9f, 0.9f, 0.9f, 1.0f));
    GameObject& point = e.createObject("Point Light");
    point.transform().setPosition(Vec3(2.2f, 1.0f, -3.0f));
    page.pointPool = Vec3(2.2f, 0, -3.0f);
    auto& pl = point.addComponent<Light>();
    pl.type = LightType::Point;
    pl.color = Color(1.0f, 0.1f, 1.0f, 1.0f);
    pl.intensity = 1.5f;
    pl.range = 4;

    box(e, "Blue Box", Vec3(3.5f, 0.75f, 5), 1.5f, Color(0.1f, 0.25f, 0.9f, 1.0f));
    page.blueBoxFace = Vec3(3.5f, 0.75f, 4.25f);

    GameObject& spot = e.createObject("Spot Light");
    spot.transform().setPosition(Vec3(0, 4, 3));
    // Straight down is parallel to the world's up, so forward is given as the up hint instead.
    spot.transform().setRotation(LookRotation(Vec3(0, -1, 0), kWorldForward));
    auto& sp = spot.addComponent<Light>();
    sp.type = LightType::Spot;
    sp.color = Color(0.2f, 1.0f, 0.2f, 1.0f);
    sp.intensity = 3;
    sp.range = 8;
    sp.spotAngle = 40;
    // Straight under the light: half of 40 degrees from a height of 4 gives a pool of radius 4 *
    // tan(20) = 1.46.
    page.spotPoint = Vec3(0, 0, 3);

    GameObject& smoke = e.createObject("Smoke");
    smoke.transform().setPosition(Vec3(-5, 2.5f, 4));
    smoke.transform().setRotation(LookRotation(kWorldUp, kWorldForward));
    auto& ps = smoke.addComponent<ParticleSystem>();
    ps.startColor = Color(1.0f, 0.85f, 0.1f, 1.0f);
    ps.startSize = 0.9f;
    ps.startSpeed = 0.8f;
    ps.startLifetime = 3;
    ps.rateOverTime = 40;
    ps.shapeAngle = 12;
    ps.shapeRadius = 0.3f;
    ps.simulationSpace = SimulationSpace::World;
    ps.randomSeed = 7;
    page.particles = &ps;
    // A speed of 0.8 over a lifetime of 3 carries a particle about 2.4 up from 2.5, so 3.6 is near
    // the middle of the column.
    page.particleCentre = Vec3(-5, 3.6f, 4);

    GameObject& text = e.createObject("Title");
    const Vec3 textPos(0, 5.2f, 8);
    text.transform().setPosition(textPos);
    text.transform().setRotation(LookRotation(textPos - eye));
    auto& tm = text.addComponent<TextMesh>();
    tm.text = "SKYWAY";
    tm.characterSize = 1.3f;
    tm.anchor = TextAnchor::MiddleCenter;
    tm.alignment = TextAlign::Center;
    tm.color = Color(0.75f, 0.05f, 0.05f, 1.0f);
    page.text = &tm;
    page.textCentre = textPos;

    GameObject& flag = e.createObject("Flag");
    const Vec3 flagPos(-1.2f, 2.3f, 6);
    flag.transform().setPosition(flagPos);
    auto flagMesh = std::make_shared<Mesh>("flag");
    flagMesh->markDynamic();
    flag.addComponent<MeshFilter>().setMesh(flagMesh);
    auto& fr = flag.addComponent<MeshRenderer>();
    auto fm = std::make_shared<Material>("Unlit");
    fm->name = "Flag";
    fr.setSharedMaterial(fm);
    fr.castShadows = false;
    flag.addComponent<FlagWaver>(flagMesh, page.flagColorA, page.flagColorB);
    // Not an owner: the flag's component holds the mesh, and the pointer must not be used after
    // that is gone.
    page.flag = flagMesh.get();
    page.flagCentre = flagPos;
    return page;
}

void RegisterRenderTestPageScene(SceneRegistry& scenes) {
    scenes.add("render-test-page", -1, [](Engine& e) {
        BuildRenderTestPage(e);
        return true;
    });
}

}  // namespace sky
