// What the renderer decides before any GPU is involved: which camera renders, what is culled,
// which lights each object takes, what casts into the sun's shadow map, the draw order and
// the 2D layer. The null renderer shares all of it, so these run headless.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTestPage.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

// Gives each test its own engine with a NullRenderer in it. The helpers return references to
// components that the engine owns, valid until their objects are destroyed.
class RendererTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so engine has to stay above
    // renderer. 640 x 360 is a 16:9 drawable.
    RendererTest() : renderer(engine.addSystem<NullRenderer>(640, 360)) {}

    // The rotation is left alone, so the camera looks along +z: one at z = -10 sees the origin.
    Camera& camera(const char* name, Vec3 pos, float depth = 0) {
        GameObject& o = engine.createObject(name);
        o.transform().setPosition(pos);
        auto& c = o.addComponent<Camera>();
        c.depth = depth;
        return c;
    }
    // Each box needs a mesh of its own, because the shadow test tells boxes apart by their mesh
    // pointers.
    MeshRenderer& box(const char* name, Vec3 pos, const char* shader = "Standard") {
        GameObject& o = engine.createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<MeshFilter>(CreateCubeMesh());
        auto& r = o.addComponent<MeshRenderer>();
        r.setSharedMaterial(std::make_shared<Material>(shader));
        return r;
    }
    // Lights all share one name, so tests keep the returned reference rather than searching for
    // them.
    Light& light(LightType type, Vec3 pos, float range = 10) {
        GameObject& o = engine.createObject("light");
        o.transform().setPosition(pos);
        auto& l = o.addComponent<Light>();
        l.type = type;
        l.range = range;
        return l;
    }
    // Draws anew on every call, so changes made to the scene since the last call show up. Read the
    // returned reference before calling again, as it stands for the last frame only.
    const Frame& frame() {
        renderer.render(engine);
        return renderer.lastFrame();
    }

    Engine engine;
    NullRenderer& renderer;
};

TEST_F(RendererTest, OnlyTheActiveCameraWithTheHighestDepthRenders) {
    EXPECT_FALSE(frame().hasCamera);
    // Without a camera not even the sky is drawn.
    EXPECT_EQ(renderer.stats().drawCalls, 0);
    Camera& a = camera("a", Vec3(1, 0, 0), 2);
    Camera& b = camera("b", Vec3(2, 0, 0), 7);
    camera("c", Vec3(3, 0, 0), 7);  // a tie goes to the one added first
    EXPECT_EQ(frame().view.position, Vec3(2, 0, 0));
    EXPECT_EQ(Camera::current(engine), &b);
    // First the component is switched off, then c's whole object; either way the next camera in
    // line takes over, down to a with depth 2.
    b.setEnabled(false);
    EXPECT_EQ(frame().view.position, Vec3(3, 0, 0));
    engine.find("c")->setActive(false);
    EXPECT_EQ(frame().view.position, Vec3(1, 0, 0));
    EXPECT_EQ(Camera::current(engine), &a);
    // The camera's own near plane and field of view make its projection.
    a.nearClipPlane = 0.05f;
    a.farClipPlane = 50;
    const Frame& f = frame();
    EXPECT_FLOAT_EQ(f.view.nearPlane, 0.05f);
    EXPECT_FLOAT_EQ(f.view.farPlane, 50);
    // A point straight ahead on the near plane must land at depth -1 after the division by w, the
    // near end of OpenGL's clip range.
    Vec4 nearPoint = f.view.projection * Vec4(0, 0, 0.05f, 1);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, -1.0f, 1e-4f);
}

TEST_F(RendererTest, CameraPlanesAndPointsSurviveBadSettings) {
    Camera& c = camera("c", Vec3(0, 2, -5));
    // From (0, 2, -5) this direction leads through the origin, so the test point beside it is in
    // view.
    c.transform().setRotation(LookRotation(Vec3(0, -2, 5)));
    const Vec2 screen(640, 360);
    Vec3 world(0.7f, 0.3f, 1.2f);
    Vec3 sp = c.worldToScreenPoint(world, screen);
    // The z of the screen point carries the depth, without which the way back could not find the
    // distance.
    Vec3 back = c.screenToWorldPoint(sp, screen);
    EXPECT_NEAR(glm::distance(back, world), 0.0f, 1e-3f);
    Ray ray = c.screenPointToRay(Vec2(sp), screen);
    // The cross product of two unit vectors has the sine of their angle as its length, so near
    // zero means that the ray runs through the point.
    EXPECT_NEAR(glm::length(glm::cross(ray.direction, glm::normalize(world - ray.origin))), 0,
                1e-4f);
    c.nearClipPlane = -3;
    c.farClipPlane = std::nanf("");
    c.fieldOfView = 500;
    EXPECT_FLOAT_EQ(c.safeNear(), 0.01f);
    // Comparisons with NaN are false, so this also shows that the NaN far plane was replaced by a
    // number.
    EXPECT_GT(c.safeFar(), c.safeNear());
    EXPECT_FLOAT_EQ(c.safeFieldOfView(), 179);
    EXPECT_TRUE(frame().hasCamera);
    c.transform().setPosition(Vec3(std::nanf(""), 0, 0));
    // Opened before the frame is drawn, so that the warning falls into it.
    LogCapture log;
    EXPECT_FALSE(frame().hasCamera);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "broken pose"));
}

TEST_F(RendererTest, NarrowViewsKeepTheReferenceWidthAndWideOnesTheHeight) {
    Camera& c = camera("c", Vec3(0.0f));
    c.fieldOfView = 60;
    // Half the height seen at one metre, about 0.577 for 60 degrees; the matching half-width at
    // 16:9 is about 1.026.
    const float tanV = std::tan(30 * kDeg2Rad);
    const float tanH = tanV * 16.0f / 9.0f;  // what a 16:9 view shows across
    // Half-width and half-height at one metre, as the projection draws them.
    const auto halves = [&](float aspect) {
        // The first two diagonal entries of a symmetric perspective matrix are one over the
        // half-width and half-height.
        const Mat4 p = c.projectionMatrix(aspect);
        return Vec2(1.0f / p[0][0], 1.0f / p[1][1]);
    };
    for (float aspect : {16.0f / 9.0f, 2.0f, 2.4f}) {
        EXPECT_NEAR(halves(aspect).y, tanV, 1e-5f) << aspect;
        EXPECT_NEAR(halves(aspect).x, tanV * aspect, 1e-5f) << aspect;
    }
    // Below 16:9 the width is held and the height grows: a square view has a half-height of 1.026
    // too, about 91.5 degrees from top to bottom.
    for (float aspect : {1.7f, 4.0f / 3.0f, 1.0f, 9.0f / 16.0f, 0.4f}) {
        EXPECT_NEAR(halves(aspect).x, tanH, 1e-5f) << aspect;
        EXPECT_NEAR(halves(aspect).y, tanH / aspect, 1e-5f) << aspect;
    }
    // A phone held upright: the same width as across, so the car does not fill the view.
    EXPECT_NEAR(2 * std::atan(halves(9.0f / 16.0f).x) * kRad2Deg,
                2 * std::atan(halves(16.0f / 9.0f).x) * kRad2Deg, 1e-3f);
    // Upright at 9:16 the half-height is 1.026 * 16 / 9 = 1.825, which makes about 122.6 degrees.
    EXPECT_NEAR(c.verticalFieldOfView(9.0f / 16.0f), 2 * std::atan(tanH * 16 / 9) * kRad2Deg,
                1e-3f);
    // No jump anywhere as a window is resized through the reference shape.
    EXPECT_NEAR(halves(16.0f / 9.0f - 1e-4f).y, halves(16.0f / 9.0f).y, 1e-4f);

    // Points and rays agree with the picture in a portrait view.
    const Vec2 screen(540, 960);
    // At depth 4 the view is tanH * 4 wide to each side, so this point sits exactly on the right
    // edge, half-way up.
    const Vec3 rightEdge = c.worldToScreenPoint(Vec3(tanH * 4, 0, 4), screen);
    EXPECT_NEAR(rightEdge.x, 540, 0.05f);
    EXPECT_NEAR(rightEdge.y, 480, 0.05f);
    const Ray ray = c.screenPointToRay(Vec2(540, 480), screen);
    EXPECT_NEAR(ray.direction.x / ray.direction.z, tanH, 1e-4f);
    const Vec3 top = c.screenToWorldPoint(Vec3(270, 960, 4), screen);
    // Screen y grows upwards, so 960 is the top edge: 1.825 * 4 gives about 7.3 at depth 4.
    EXPECT_NEAR(top.y, tanH / (9.0f / 16.0f) * 4, 1e-3f);

    // The frame's projection follows the drawable's shape.
    renderer.setDrawableSize(360, 640);
    // 360 x 640 is 9:16 again, but this time the aspect comes from the drawable and not from the
    // test.
    EXPECT_NEAR(1.0f / frame().view.projection[0][0], tanH, 1e-5f);

    // A broken reference shape falls back to 16:9 rather than breaking the view.
    for (float bad : {0.0f, -2.0f, std::nanf(""), INFINITY}) {
        c.referenceAspect = bad;
        EXPECT_NEAR(halves(0.5f).x, tanH, 1e-5f) << bad;
    }
    c.referenceAspect = 4.0f / 3.0f;  // a camera may ask for another reference
    // With a 4:3 reference a square view is narrower, so its half-width is 0.577 * 4 / 3 = 0.770.
    EXPECT_NEAR(halves(1.0f).x, tanV * 4 / 3, 1e-5f);
}

TEST_F(RendererTest, ObjectsOutsideTheViewAreCulledAndMaterialListsFollowSubMeshes) {
    camera("cam", Vec3(0, 0, -10));
    MeshRenderer& seen = box("seen", Vec3(0, 0, 0));
    MeshRenderer& behind = box("behind", Vec3(0, 0, -20));
    box("aside", Vec3(40, 0, 0));
    frame();
    // Counts the scene's own draws apart from the sky, so one box in view makes exactly one.
    EXPECT_EQ(renderer.stats().sceneDrawCalls, 1);
    EXPECT_EQ(renderer.stats().visibleObjects, 1);
    EXPECT_EQ(renderer.stats().culledObjects, 2);
    EXPECT_TRUE(seen.isVisible());
    EXPECT_FALSE(behind.isVisible());

    // Two sub-meshes: one draw per sub-mesh with a material, none past the list's end.
    Mesh* m = seen.gameObject().getComponent<MeshFilter>()->mesh();
    // A copy, because the next line rewrites the very list it was taken from.
    std::vector<std::uint32_t> all = m->triangles(0);
    // The first 18 indices, six whole triangles, stay in sub-mesh 0 and the rest move to sub-mesh
    // 1.
    m->setTriangles({all.begin(), all.begin() + 18}, 0);
    m->setTriangles({all.begin() + 18, all.end()}, 1);
    auto red = std::make_shared<Material>();
    auto blue = std::make_shared<Material>();
    // One material for two sub-meshes: the second sub-mesh is not drawn. The list of three further
    // down has one too many, and that adds no draw either.
    seen.setSharedMaterials({red});
    EXPECT_EQ(frame().items.size(), 1u);
    seen.setSharedMaterials({red, blue, red});
    const Frame& f = frame();
    ASSERT_EQ(f.items.size(), 2u);
    // The order of the two draws is left open: whichever one is not red has to be blue.
    EXPECT_EQ(f.items[0].material == red.get() ? f.items[1].material : f.items[0].material,
              blue.get());
    // An empty slot draws in the error colour rather than vanishing.
    seen.setSharedMaterials({nullptr, blue});
    const Frame& g = frame();
    ASSERT_EQ(g.items.size(), 2u);
    bool error = false;
    for (const DrawItem& i : g.items) error |= i.material->shader().name == "Hidden/Error";
    EXPECT_TRUE(error);
    // A broken index list is not drawn (and said once), the rest still is.
    LogCapture log;
    m->setTriangles({0, 1, 99}, 1);
    EXPECT_EQ(frame().items.size(), 1u);
    // A second frame with the same broken list, so that the count below can show the message is
    // not repeated.
    frame();
    EXPECT_EQ(log.count("past the 24 vertices"), 1);
}

TEST_F(RendererTest, EachObjectTakesTheNearestLightsThatReachIt) {
    camera("cam", Vec3(0, 0, -10));
    box("target", Vec3(0, 0, 0));
    std::vector<Light*> points;
    for (int i = 0; i < 10; ++i)  // at 2, 3, ... 11 m, ranges always long enough
        points.push_back(&light(LightType::Point, Vec3(0, 2.0f + static_cast<float>(i), 0), 30));
    // Reaches only to 1.1 m from the box's centre, although it is closer than the point lights.
    Light& shortRange = light(LightType::Point, Vec3(0, 0, 1.6f), 0.5f);  // just misses
    // Close by and with the default range of 10, so only its direction can rule it out.
    Light& spotAway = light(LightType::Spot, Vec3(0, 0, 1.5f));
    spotAway.transform().setRotation(LookRotation(Vec3(0, 0, 1)));  // points away
    Light& spotAt = light(LightType::Spot, Vec3(0, 0, 12), 15);
    spotAt.transform().setRotation(LookRotation(Vec3(0, 0, -1)));
    // The light at 11 m would lose on distance alone, so its place in the list comes from the
    // render mode.
    points[9]->renderMode = LightRenderMode::ForcePixel;  // farthest, yet first
    points[0]->setEnabled(false);

    const Frame& f = frame();
    ASSERT_EQ(f.items.size(), 1u);
    const DrawItem& item = f.items[0];
    // The checks below name eight of the chosen lights, the forced one and those at 3 to 9 m, so
    // the limit must be at least 8.
    ASSERT_EQ(item.lightCount, kMaxLightsPerDraw);
    // A draw holds indices into the frame's list of lights, so positions have to be looked up
    // there.
    std::vector<Vec3> chosen;
    for (int i = 0; i < item.lightCount; ++i)
        chosen.push_back(f.lights[item.lights[static_cast<std::size_t>(i)]].position);
    EXPECT_EQ(chosen[0], Vec3(0, 11, 0)) << "forced per pixel comes first";
    for (float y = 3; y <= 9; ++y)
        EXPECT_NE(std::find(chosen.begin(), chosen.end(), Vec3(0, y, 0)), chosen.end()) << y;
    for (const Vec3& p : chosen) {
        EXPECT_NE(p, shortRange.transform().position());
        EXPECT_NE(p, spotAway.transform().position());
        EXPECT_NE(p, Vec3(0, 2, 0)) << "disabled";
    }
    // This counts the lights of the frame before any are picked for an object, so those that miss
    // the box are included.
    EXPECT_EQ(renderer.stats().lights, 12);  // 9 enabled points, 3 more: everything but one
    // With few lights around, the spot that points at the object is taken.
    for (Light* l : points) l->setEnabled(false);
    const Frame& g = frame();
    // The short-range light and the spot facing away are still enabled, yet neither may fill the
    // free places.
    ASSERT_EQ(g.items[0].lightCount, 1);
    EXPECT_EQ(g.lights[g.items[0].lights[0]].position, Vec3(0, 0, 12));
}

TEST_F(RendererTest, ShadowCastersComeFromTheSunAndTheCastSwitch) {
    camera("cam", Vec3(0, 2, -10));
    MeshRenderer& caster = box("caster", Vec3(0, 0, 0));
    MeshRenderer& quiet = box("quiet", Vec3(2, 0, 0));
    quiet.castShadows = false;
    box("glass", Vec3(-2, 0, 0), "Standard/Transparent");
    MeshRenderer& unseen = box("unseen", Vec3(0, 0, -14));  // behind the camera, sun-side
    (void)caster;
    (void)unseen;
    // Drawn before the sun is added, so the same boxes are seen with and without a shadow map.
    EXPECT_FALSE(frame().shadow.enabled) << "no sun, no shadow map";

    Light& sun = light(LightType::Directional, Vec3(0));
    // The light falls steeply and a little towards +z, so a box behind the camera can throw its
    // shadow forwards into the view.
    sun.transform().setRotation(LookRotation(Vec3(0, -1, 0.3f)));
    sun.shadows = LightShadows::Soft;
    const Frame& f = frame();
    ASSERT_TRUE(f.hasSun);
    ASSERT_TRUE(f.shadow.enabled);
    std::vector<const Mesh*> casters;
    for (const DrawItem& i : f.shadow.casters) casters.push_back(i.mesh);
    auto has = [&](MeshRenderer& r) {
        return std::find(casters.begin(), casters.end(), r.mesh()) != casters.end();
    };
    EXPECT_TRUE(has(caster));
    EXPECT_FALSE(has(quiet));
    EXPECT_TRUE(has(unseen)) << "casters outside the view still throw shadows into it";
    // That leaves caster and unseen: quiet is out by its switch and glass by its shader.
    EXPECT_EQ(f.shadow.casters.size(), 2u) << "transparent surfaces cast nothing";
    EXPECT_EQ(renderer.stats().shadowDrawCalls, 2);
    // The caster's box lies inside the sun's map.
    Vec4 c = f.shadow.viewProjection * Vec4(0, 0, 0, 1);
    // Inside the map means between -1 and 1 once divided by w.
    EXPECT_LT(std::abs(c.x / c.w), 1.0f);
    EXPECT_LT(std::abs(c.z / c.w), 1.0f);
    EXPECT_TRUE(f.shadow.soft);
    // The light's mode is read afresh for each frame, so no restart is needed to change it.
    sun.shadows = LightShadows::Hard;
    EXPECT_FALSE(frame().shadow.soft);
    sun.shadows = LightShadows::None;
    EXPECT_FALSE(frame().shadow.enabled);
}

TEST_F(RendererTest, OpaqueDrawsFrontToBackThenTransparentBackToFront) {
    camera("cam", Vec3(0, 0, -10));
    // The far box is added first, so the order of creation would give the wrong result for the
    // opaque pair. Seen from z = -10 the expected order is near (10 m), far (20 m), glass far (18
    // m), glass near (11 m).
    box("far", Vec3(0, 0, 10));
    box("near", Vec3(0, 0, 0));
    box("glass far", Vec3(1, 0, 8), "Standard/Transparent");
    box("glass near", Vec3(1, 0, 1), "Standard/Transparent");
    const Frame& f = frame();
    ASSERT_EQ(f.items.size(), 4u);
    EXPECT_LT(f.items[0].distance, f.items[1].distance);
    // Together with the next check this puts the border between opaque and transparent at the
    // middle of the four draws.
    EXPECT_LT(f.items[1].queue, RenderQueue::Transparent);
    EXPECT_GE(f.items[2].queue, RenderQueue::Transparent);
    EXPECT_GT(f.items[2].distance, f.items[3].distance);
}

TEST_F(RendererTest, TwoDimensionalBatchesLastOneFrame) {
    camera("cam", Vec3(0));
    Batch2D ok;
    AppendQuad(ok, Vec2(0), Vec2(10), colors::white);
    ok.vertices.pop_back();  // an unfinished triangle is dropped, not read past
    renderer.submit2D(ok);
    Batch2D tiny;
    // Two vertices make no triangle, so this batch has to vanish entirely instead of staying as an
    // empty one.
    tiny.vertices.resize(2);
    renderer.submit2D(tiny);
    int calls = 0;
    // The source is called while a frame is being drawn and submits into that same frame.
    int handle = renderer.addOverlaySource([&](Renderer& r) {
        ++calls;
        Batch2D b;
        AppendQuad(b, Vec2(0), Vec2(5), colors::black);
        r.submit2D(std::move(b));
    });
    const Frame& f = frame();
    ASSERT_EQ(f.batches2D.size(), 2u);
    // The quad had 6 vertices and lost one; of the 5 left, only the first whole triangle is kept.
    EXPECT_EQ(f.batches2D[0].vertices.size(), 3u);
    EXPECT_EQ(renderer.stats().uiDrawCalls, 2);
    // The shortened quad gives one triangle, the overlay's quad two and the sky one.
    EXPECT_EQ(renderer.stats().triangles, 1 + 2 + 1) << "sky + quads";
    renderer.removeOverlaySource(handle);
    // With the source gone the list is empty, which also shows that the batch submitted directly
    // was not carried over.
    EXPECT_TRUE(frame().batches2D.empty());
    EXPECT_EQ(calls, 1);
}

TEST_F(RendererTest, NullPicturesAreTheClearColourAndTheTestPageRunsHeadless) {
    camera("cam", Vec3(0)).clearFlags = CameraClearFlags::SolidColor;
    Camera::current(engine)->backgroundColor = Color(1, 0, 0, 1);
    frame();
    Image img = renderer.readPixels();
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 360);
    EXPECT_EQ(img.pixel(300, 100), glm::u8vec4(255, 0, 0, 255));
    // The red camera has to go, so that it cannot be chosen instead of the test page's own.
    engine.destroyImmediate(Camera::current(engine)->gameObject());

    // The scene must be registered before it can be loaded by name.
    RegisterRenderTestPageScene(engine.scenes());
    ASSERT_TRUE(engine.loadSceneNow("render-test-page"));
    test::runFrames(engine, 3);
    const RenderStats& s = renderer.stats();
    EXPECT_TRUE(s.hasCamera);
    EXPECT_EQ(s.lights, 2);
    EXPECT_GT(s.particles, 0);
    EXPECT_EQ(s.sceneDrawCalls, 7);  // ground, 3 boxes, flag, smoke, text
    EXPECT_GT(s.shadowDrawCalls, 0);
    // One frame drawn by hand for the red picture and three by the engine.
    EXPECT_EQ(renderer.framesDrawn(), 4);
    EXPECT_EQ(renderer.readPixels().pixel(0, 0),
              glm::u8vec4(ToByte(renderer.settings().skyHorizon.r),
                          ToByte(renderer.settings().skyHorizon.g),
                          ToByte(renderer.settings().skyHorizon.b), 255));
}

TEST_F(RendererTest, CamerasWithATargetDrawIntoItBeforeTheScreenAndNeverTakeIt) {
    Camera& screen = camera("screen", Vec3(0, 0, -5));
    // Its depth of 9 beats the screen camera's 0, so the check on Camera::current shows that a
    // camera with a target is left out of that contest.
    Camera& mirror = camera("mirror", Vec3(0, 0, -5), 9);
    const std::shared_ptr<Texture> target = Texture::renderTarget(64, 32, "mirror");
    mirror.targetTexture = target;
    mirror.clearFlags = CameraClearFlags::SolidColor;
    mirror.backgroundColor = Color(0, 1, 0, 1);
    // In fractions of the target as x, y, width, height: half of 64 pixels gives the viewport 32,
    // 0, 32, 32 checked below.
    mirror.rect = Vec4(0.5f, 0, 0.5f, 1);  // the texture's right half
    EXPECT_EQ(Camera::current(engine), &screen);
    box("seen by both", Vec3(0, 0, 0));
    // A surface showing the target is seen by both, but cannot show its own picture.
    MeshRenderer& glass = box("glass", Vec3(1, 0, 0));
    // In OpenGL, reading a texture while drawing into it is undefined, so this box has to be left
    // out of the target's pass but not of the screen's.
    glass.material()->setMainTexture(target);

    const Frame& f = frame();
    EXPECT_EQ(f.view.position, Vec3(0, 0, -5));
    EXPECT_EQ(f.items.size(), 2u);
    ASSERT_EQ(f.targets.size(), 1u);
    const TargetPass& pass = f.targets[0];
    EXPECT_EQ(pass.target, target);
    ASSERT_EQ(pass.items.size(), 1u);
    // The one draw left in the pass must be the plain box, not the glass.
    EXPECT_EQ(pass.items[0].material,
              engine.find("seen by both")->getComponent<MeshRenderer>()->sharedMaterial().get());
    const int vp[4] = {32, 0, 32, 32};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pass.view.viewport[i], vp[i]);
    const RenderStats& st = renderer.stats();
    EXPECT_EQ(st.targets, 1);
    EXPECT_EQ(st.targetDrawCalls, 1);
    EXPECT_EQ(st.sceneDrawCalls, 2);
    EXPECT_EQ(st.drawCalls, 1 + 2 + 1) << "the screen's sky, its two boxes, the target's box";
    EXPECT_EQ(st.visibleObjects, 2) << "only the screen's view counts";

    // Headless, the picture is the camera's clear colour, inside its viewport only.
    const Image img = renderer.readTexture(*target);
    ASSERT_EQ(img.width, 64);
    // Column 50 lies in the right half that the camera covers; column 10 lies outside it and stays
    // opaque black.
    EXPECT_EQ(img.pixel(50, 10), glm::u8vec4(0, 255, 0, 255));
    EXPECT_EQ(img.pixel(10, 10), glm::u8vec4(0, 0, 0, 255));
    EXPECT_EQ(renderer.readPixels().pixel(0, 0),
              glm::u8vec4(ToByte(renderer.settings().skyHorizon.r),
                          ToByte(renderer.settings().skyHorizon.g),
                          ToByte(renderer.settings().skyHorizon.b), 255))
        << "the screen's picture is its own camera's";
    // A camera that clears nothing leaves the picture as it was; switched off, none is drawn.
    mirror.backgroundColor = Color(1, 0, 0, 1);
    // The clear colour was changed to red first, so a clear that should not happen would turn the
    // green pixel red.
    mirror.clearFlags = CameraClearFlags::Depth;
    frame();
    EXPECT_EQ(renderer.readTexture(*target).pixel(50, 10), glm::u8vec4(0, 255, 0, 255));
    mirror.setEnabled(false);
    // The camera would now clear to red, so the pixel stays green only because a disabled camera
    // is skipped.
    mirror.clearFlags = CameraClearFlags::SolidColor;
    EXPECT_TRUE(frame().targets.empty());
    EXPECT_EQ(renderer.readTexture(*target).pixel(50, 10), glm::u8vec4(0, 255, 0, 255));
    // Only target cameras: the screen is black, the pictures are still drawn.
    mirror.setEnabled(true);
    screen.setEnabled(false);
    EXPECT_FALSE(frame().hasCamera);
    EXPECT_EQ(frame().targets.size(), 1u);
    // The red set earlier appears at last, which proves the target was drawn again without a
    // screen camera.
    EXPECT_EQ(renderer.readTexture(*target).pixel(50, 10), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(Camera::current(engine), nullptr);
}

// Stands outside the fixture, as it needs an engine whose renderer is a GlRenderer.
TEST(GpuRenderer, WithoutAContextItSaysSoAndDrawsNothing) {
    // Must exist before the renderer is added, because the error is already logged while it is
    // being set up.
    LogCapture log;
    Engine e;
    auto& r = e.addSystem<GlRenderer>(64, 64);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "no current GL context");
    EXPECT_TRUE(log.contains(LogLevel::Error, "no current GL context"));
    BuildRenderTestPage(e);
    test::runFrames(e, 2);
    EXPECT_GT(r.stats().sceneDrawCalls, 0) << "the frame is still gathered";
    // An empty image, not a black one, so a caller can tell that there was no picture to read.
    EXPECT_TRUE(r.readPixels().empty());
}

}  // namespace
}  // namespace sky
