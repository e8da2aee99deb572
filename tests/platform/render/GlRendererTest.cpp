// The GPU renderer on a real context with no display (SDL's offscreen driver through EGL),
// once on desktop OpenGL 3.3 core and once on OpenGL ES 3.0 as on a phone. The test page is
// rendered and its features are found in the picture where the camera puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Draw2D.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTestPage.h"
#include "support/GlEngine.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

// Size in pixels asked for when the window opens, and the base for sample positions given straight
// in pixels. The 16:9 shape is relied on as well: the portrait test works out its expected width
// from 16 / 9, so a change here needs that figure changed too.
constexpr int kWidth = 960;
constexpr int kHeight = 540;

// Opens a fresh window, engine and renderer for each test, in the context the bool parameter
// picks: false for desktop GL, true for GLES. A test builds a scene, runs frames so that it is
// drawn, reads the pixels back and looks up colours with at(). That lookup goes through
// page_.camera, so a test that doesn't build the test page must set the camera itself before
// calling screen() or at().
class GlRendererTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // A fatal assertion, because GoogleTest skips the test body when SetUp fails this way. No
        // test then runs with window_, engine_ or renderer_ still null.
        ASSERT_EQ(test::openGlEngine(kWidth, kHeight, GetParam(), window_, engine_, renderer_), "");
        EXPECT_EQ(renderer_->isGles(), GetParam());
        EXPECT_EQ(renderer_->backendName(), GetParam() ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
    }
    // GoogleTest calls this even after a failed SetUp; reset() on an empty pointer does nothing,
    // so that case needs no check.
    void TearDown() override {
        engine_.reset();  // GPU copies go while their context is still there
        window_.reset();
    }

    // Projects with the renderer's present size, not kWidth and kHeight, so it stays right after
    // setDrawableSize(). The result counts y from the bottom of the picture. A point behind the
    // camera would still project to some pixel, hence the check on depth.
    Vec2 screen(const Vec3& world) const {
        Vec3 p =
            page_.camera->worldToScreenPoint(world, Vec2(renderer_->width(), renderer_->height()));
        EXPECT_GT(p.z, 0) << "behind the camera";
        return Vec2(p);
    }
    Rgb at(const Image& img, const Vec3& world) const { return meanAround(img, screen(world)); }
    std::string save(const Image& img, const std::string& name) const {
        // SKYWAY_PICTURE_DIR keeps the pictures for a person to look at.
        const char* keep = std::getenv("SKYWAY_PICTURE_DIR");
        // An unset variable and an empty one both fall back to the temporary directory. The suffix
        // keeps the two contexts' runs of one test from overwriting each other's picture.
        std::string path = (keep && *keep ? std::string(keep) : test::tempDir("render")) + "/" +
                           name + (GetParam() ? "-gles" : "-gl") + ".png";
        std::string error;
        EXPECT_TRUE(WritePng(path, img, &error)) << error;
        std::cout << "picture: " << path << "\n";
        return path;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    // Not owned here: openGlEngine() fills it in and nothing in the fixture deletes it. It must
    // not be used once engine_ has been reset.
    GlRenderer* renderer_ = nullptr;
    // Filled by BuildRenderTestPage(), or left at its defaults with only the camera set. The
    // camera belongs to an object of engine_, so the pointer is good only as long as that object.
    RenderTestPage page_;
};

TEST_P(GlRendererTest, TestPageShowsEveryFeatureWhereTheCameraPutsIt) {
    // Created before the page so that errors logged while building it, or in any of the frames
    // below, are caught by the check on the log.
    LogCapture log;
    page_ = BuildRenderTestPage(*engine_);
    test::runFrames(*engine_, 120);
    Image first = renderer_->readPixels();
    // Exactly one more frame: the flag check at the end compares two consecutive frames, whose
    // colours must differ.
    test::runFrames(*engine_, 1);
    Image second = renderer_->readPixels();
    save(first, "test-page");
    ASSERT_EQ(first.width, renderer_->width());
    ASSERT_EQ(first.height, renderer_->height());
    for (const LogLine& l : log.lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

    // Not blank: a real picture has many colours.
    std::set<std::uint32_t> colours;
    // Takes every 97th pixel, four bytes each. 97 does not divide the width, so the samples don't
    // stack up in columns: at 960 wide the first row starts at x = 0 and the next at x = 10. That
    // gives about 5,300 samples, of which more than 200 must differ.
    for (std::size_t i = 0; i < first.rgba.size(); i += 4 * 97)
        colours.insert(first.rgba[i] << 16 | first.rgba[i + 1] << 8 | first.rgba[i + 2]);
    EXPECT_GT(colours.size(), 200u);

    // Read after both frames, so the numbers belong to the second one, not to the picture in
    // first.
    const RenderStats& st = renderer_->stats();
    EXPECT_GT(st.shadowDrawCalls, 0);
    EXPECT_EQ(st.lights, 2);
    EXPECT_GT(st.particles, 50);

    Rgb sky = at(first, page_.skyPoint);
    EXPECT_GT(sky.b, 180) << sky;
    EXPECT_GT(sky.b, sky.r + 20) << sky;

    Rgb red = at(first, page_.redBoxTop);
    EXPECT_GT(red.r, 150) << red;
    // A ratio, not only a brightness: a white or grey surface would pass the check above but has
    // as much green as red.
    EXPECT_GT(red.r, 3 * red.g) << red;

    Rgb open = at(first, page_.openGroundPoint);
    Rgb shadow = at(first, page_.shadowPoint);
    // Both points are on the ground, so comparing them with each other tests the shadow without
    // fixing how bright the ground has to be.
    EXPECT_LT(shadow.luma(), 0.7f * open.luma()) << "shadow " << shadow << " open " << open;
    EXPECT_GT(shadow.luma(), 20) << "shadows keep the sky's light";

    Rgb spot = at(first, page_.spotPoint);
    // More green than the open ground shows that light was added; more green than red shows that
    // the light itself is green.
    EXPECT_GT(spot.g, open.g + 40) << "spot " << spot << " open " << open;
    EXPECT_GT(spot.g, spot.r + 40) << spot;

    Rgb pool = at(first, page_.pointPool);
    // Red and blue both rise against the open ground while green stays well below red, so the pool
    // is a magenta light and not just a brighter patch.
    EXPECT_GT(pool.r, open.r + 40) << "pool " << pool << " open " << open;
    EXPECT_GT(pool.b, open.b + 40) << "pool " << pool << " open " << open;
    EXPECT_GT(pool.r, pool.g + 40) << pool;

    Rgb blue = at(first, page_.blueBoxFace);
    EXPECT_GT(blue.b, blue.r + 40) << blue;

    // Smoke: yellow where the sky or ground would be neither.
    Rgb smoke = at(first, page_.particleCentre);
    EXPECT_GT(smoke.r, 170) << smoke;
    EXPECT_GT(smoke.r, smoke.b + 60) << smoke;

    // The title: dark red glyph pixels around its centre.
    Vec2 t = screen(page_.textCentre);
    int glyph = 0;
    for (int y = -30; y <= 30; ++y)
        for (int x = -160; x <= 160; ++x) {
            // screen() counts y from the bottom and pixel() counts rows from the top, hence the
            // flip. The loops cover 321 by 61 pixels around the title's centre.
            auto p = first.pixel(static_cast<int>(t.x) + x,
                                 first.height - 1 - (static_cast<int>(t.y) + y));
            if (p.r > 120 && p.g < 60 && p.b < 60) ++glyph;
        }
    EXPECT_GT(glyph, 400) << "title pixels";

    // The flag changes colour (and shape) from one frame to the next.
    auto toRgb = [](const Color& c) { return Rgb{c.r * 255, c.g * 255, c.b * 255}; };
    // The two pictures are one frame apart, so one must show flagColorA and the other flagColorB.
    // Which is which follows from the parity of the frame count.
    Rgb f1 = at(first, page_.flagCentre), f2 = at(second, page_.flagCentre);
    const bool firstEven = engine_->time().frameCount % 2 == 0;  // the second frame's parity
    // Even frames show flagColorA. If the count now reads 122, the second picture is from an even
    // frame and shows A, and the first, from frame 121, shows B.
    Rgb wantFirst = toRgb(firstEven ? page_.flagColorB : page_.flagColorA);
    Rgb wantSecond = toRgb(firstEven ? page_.flagColorA : page_.flagColorB);
    EXPECT_NEAR(f1.r, wantFirst.r, 12) << f1;
    EXPECT_NEAR(f1.g, wantFirst.g, 12) << f1;
    EXPECT_NEAR(f1.b, wantFirst.b, 12) << f1;
    EXPECT_NEAR(f2.r, wantSecond.r, 12) << f2;
    EXPECT_NEAR(f2.g, wantSecond.g, 12) << f2;
    EXPECT_NEAR(f2.b, wantSecond.b, 12) << f2;
}

TEST_P(GlRendererTest, OverlayDrawsOverTheSceneInOrderAndWithinItsScissor) {
    page_ = BuildRenderTestPage(*engine_);
    const Texture* atlas = Font::defaultFont()->atlas().get();
    // The renderer calls this for every frame and the batches are built anew each time. The lambda
    // captures by reference, atlas included, so frames may be drawn only while this test's body is
    // running.
    renderer_->addOverlaySource([&](Renderer& r) {
        Batch2D a;
        // Overlay positions are in pixels with y counted from the bottom. This quad covers x 20 to
        // 220 and the next one 120 to 320, so they overlap from 120 to 220.
        AppendQuad(a, Vec2(20, 20), Vec2(220, 120), Color(1, 0, 0, 1));
        r.submit2D(std::move(a));
        Batch2D b;  // half covers a, at half alpha: blends over it
        AppendQuad(b, Vec2(120, 20), Vec2(320, 120), Color(0, 0, 1, 0.5f));
        r.submit2D(std::move(b));
        Batch2D c;  // clipped to its left half
        AppendQuad(c, Vec2(400, 20), Vec2(600, 120), Color(0, 1, 0, 1));
        // Left, bottom, width and height: x 400 to 500 stays of a quad that reaches to 600. The
        // checks below sample x = 450 inside and x = 550 outside.
        c.scissor = ScissorRect{400, 20, 100, 100};
        r.submit2D(std::move(c));
        Batch2D text;
        // The other three batches have no texture; the glyph quads need the font's atlas to take
        // their shapes from.
        text.texture = atlas;
        TextLayoutOptions o;
        o.size = 64;
        AppendText(text, Font::defaultFont()->layout("HUD", o), Vec2(20, 500), Color(0, 0, 0, 1));
        r.submit2D(std::move(text));
    });
    test::runFrames(*engine_, 2);
    Image img = renderer_->readPixels();
    save(img, "overlay");
    // One draw call for each submitted batch. Two frames have run and the count is still 4, so the
    // statistics are those of the last frame and not a running total.
    EXPECT_EQ(renderer_->stats().uiDrawCalls, 4);
    Rgb red = meanAround(img, Vec2(60, 70));
    EXPECT_GT(red.r, 240);
    EXPECT_LT(red.g + red.b, 15);
    Rgb mixed = meanAround(img, Vec2(170, 70));
    // Half alpha over full red leaves 0.5 red and adds 0.5 blue, about 128 each. The blend
    // therefore works on the stored sRGB values; mixing in linear light would give about 188.
    EXPECT_NEAR(mixed.r, 128, 12);
    EXPECT_NEAR(mixed.b, 128, 12);
    Rgb green = meanAround(img, Vec2(450, 70));
    EXPECT_GT(green.g, 240);
    EXPECT_LT(green.r + green.b, 15);
    Rgb outside = meanAround(img, Vec2(550, 70));
    // The scene shows through at this point and has green of its own, so the check only rules out
    // the quad's full green.
    EXPECT_LT(outside.g, 240) << "the scissor kept the right half untouched";
    int dark = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 20; x < 200; ++x) {
            // Searches the 80 rows going down from y = 500, where the text was placed, and turns
            // them into rows from the top: y = 0 is row 39 of a picture 540 high.
            auto p = img.pixel(x, img.height - 1 - (500 - y));
            if (p.r < 30 && p.g < 30 && p.b < 30) ++dark;
        }
    EXPECT_GT(dark, 300) << "the overlay text";
}

// Two full cameras compete for the screen and the one with the higher depth gets it. No
// page_.camera is set here, so the samples are pixel positions passed straight to meanAround().
TEST_P(GlRendererTest, CameraClearsAndViewportsFollowTheRenderingCamera) {
    GameObject& low = engine_->createObject("low");
    auto& lowCam = low.addComponent<Camera>();
    lowCam.clearFlags = CameraClearFlags::SolidColor;
    lowCam.backgroundColor = Color(1, 0, 0, 1);
    GameObject& high = engine_->createObject("high");
    auto& highCam = high.addComponent<Camera>();
    highCam.depth = 5;
    highCam.clearFlags = CameraClearFlags::SolidColor;
    highCam.backgroundColor = Color(0, 1, 0, 1);
    // Fractions of the screen as x, y, width and height: x from 480 to 960 of 960. The samples at
    // 720 and 240 are the middles of the two halves.
    highCam.rect = Vec4(0.5f, 0, 0.5f, 1);  // right half only
    test::runFrames(*engine_, 1);
    Image img = renderer_->readPixels();
    Rgb right = meanAround(img, Vec2(kWidth * 0.75f, kHeight / 2.0f));
    Rgb left = meanAround(img, Vec2(kWidth * 0.25f, kHeight / 2.0f));
    EXPECT_GT(right.g, 250) << right;
    // Only green is tested, the colour this camera clears to. What the left half does hold is left
    // open.
    EXPECT_LT(left.g, 5) << "outside the camera's rect nothing is cleared: " << left;
    // With its object inactive the camera no longer competes, so the lower one takes the screen
    // and its red fills the right half too.
    high.setActive(false);
    test::runFrames(*engine_, 1);
    img = renderer_->readPixels();
    right = meanAround(img, Vec2(kWidth * 0.75f, kHeight / 2.0f));
    EXPECT_GT(right.r, 250) << "the remaining camera renders: " << right;
    EXPECT_LT(right.g, 5) << right;
}

TEST_P(GlRendererTest, ResizedDrawableGivesPicturesOfTheNewSize) {
    page_ = BuildRenderTestPage(*engine_);
    // One frame at the old size first, so that the change meets a renderer that has already drawn.
    test::runFrames(*engine_, 1);
    renderer_->setDrawableSize(320, 200);
    test::runFrames(*engine_, 1);
    Image img = renderer_->readPixels();
    EXPECT_EQ(img.width, 320);
    EXPECT_EQ(img.height, 200);
    // at() projects with the renderer's new size, so the same world point is found in the smaller
    // picture.
    Rgb sky = at(img, page_.skyPoint);
    EXPECT_GT(sky.b, 180) << sky;
}

TEST_P(GlRendererTest, GeneratedTexturesAndMaterialListsReachTheScreen) {
    GameObject& cam = engine_->createObject("cam");
    page_.camera = &cam.addComponent<Camera>();
    page_.camera->clearFlags = CameraClearFlags::SolidColor;
    page_.camera->backgroundColor = Color(0, 0, 0, 1);
    // Two squares side by side at 2 m, one sub-mesh each, facing the camera.
    auto mesh = std::make_shared<Mesh>("two squares");
    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    for (float x0 : {-1.0f, 0.0f}) {
        // Bottom left, top left, top right, bottom right, the same order as the texture
        // coordinates below. The triangles built from it run clockwise as the camera sees them.
        v.insert(v.end(), {Vec3(x0, -0.5f, 2), Vec3(x0, 0.5f, 2), Vec3(x0 + 1, 0.5f, 2),
                           Vec3(x0 + 1, -0.5f, 2)});
        uv.insert(uv.end(), {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
    }
    mesh->setVertices(v);
    mesh->setUv(uv);
    mesh->setTriangles({0, 1, 2, 0, 2, 3}, 0);
    // The second square's vertices start at 4. The sub-mesh number is also the place in the
    // material list: 0 draws with plain, 1 with checker.
    mesh->setTriangles({4, 5, 6, 4, 6, 7}, 1);
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    GameObject& o = engine_->createObject("squares");
    o.addComponent<MeshFilter>(mesh);
    auto plain = std::make_shared<Material>("Unlit");
    plain->setColor(Color(1, 1, 0, 1));
    auto checker = std::make_shared<Material>("Unlit");
    auto tex = std::make_shared<Texture>(2, 2, Color(0, 0, 1, 1));
    // With point filtering and no mipmaps each quarter of the square shows one texel unmixed, so
    // the checks can ask for nearly pure colours.
    tex->filterMode = FilterMode::Point;
    tex->mipmaps = false;
    tex->setPixel(1, 1, Color(1, 0, 0, 1));  // top right
    tex->apply();
    checker->setMainTexture(tex);
    o.addComponent<MeshRenderer>().setSharedMaterials({plain, checker});

    // Draws a frame before reading, so changes made to the texture since the last call have had
    // their chance to reach the screen.
    auto sample = [&](Vec3 world) {
        test::runFrames(*engine_, 1);
        return at(renderer_->readPixels(), world);
    };
    Rgb left = sample(Vec3(-0.5f, 0, 2));
    EXPECT_GT(left.r, 250) << left;
    EXPECT_GT(left.g, 250) << left;
    EXPECT_LT(left.b, 5) << left;
    // Reads the frame sample() has just drawn; nothing has changed since, so no new frame is
    // needed.
    Image img = renderer_->readPixels();
    // The right square spans x 0 to 1 and y -0.5 to 0.5. The point (0.75, 0.25) has texture
    // coordinates (0.75, 0.75), the middle of texel (1, 1), which is red; (0.75, -0.25) falls in
    // texel (1, 0), still blue.
    Rgb topRight = at(img, Vec3(0.75f, 0.25f, 2));
    Rgb bottomRight = at(img, Vec3(0.75f, -0.25f, 2));
    EXPECT_GT(topRight.r, 250) << topRight;
    EXPECT_LT(topRight.b, 5) << topRight;
    EXPECT_GT(bottomRight.b, 250) << bottomRight;
    // Pixels written without apply() stay on the CPU; apply() sends them.
    tex->setPixel(1, 0, Color(0, 1, 0, 1));
    EXPECT_GT(sample(Vec3(0.75f, -0.25f, 2)).b, 250);
    tex->apply();
    Rgb updated = sample(Vec3(0.75f, -0.25f, 2));
    EXPECT_GT(updated.g, 250) << updated;
    EXPECT_LT(updated.b, 5) << updated;
    // A bigger picture in the same texture object is taken too.
    Texture bigger(4, 4, Color(1, 1, 1, 1));
    *tex = bigger;
    // The material keeps pointing at the same Texture object, whose contents have grown from 2 x 2
    // to 4 x 4. The renderer has to notice the new size and not just refill the old picture.
    tex->apply();
    Rgb white = sample(Vec3(0.75f, -0.25f, 2));
    EXPECT_GT(white.r + white.g + white.b, 750) << white;
}

// Three equal grey quads under one sun: without a map, with the map at factor 1, and with it at
// factor 0. The first is the measure for the other two, so no absolute brightness is needed.
TEST_P(GlRendererTest, NormalMapsTiltTheSurfaceByTheirFactor) {
    GameObject& cam = engine_->createObject("cam");
    cam.transform().setPosition(Vec3(0, 0, -3));
    page_.camera = &cam.addComponent<Camera>();
    GameObject& sun = engine_->createObject("sun");
    // From the left, low: lit in linear light and written in sRGB, a tilt changes the
    // picture least where the surface is already bright, so the sun grazes the quads.
    sun.transform().setRotation(LookRotation(Vec3(0.9f, 0, 0.44f)));
    sun.addComponent<Light>().type = LightType::Directional;
    // Every texel's normal leans towards -u (left, towards the sun).
    auto bumps = std::make_shared<Texture>(4, 4, Color(0.25f, 0.5f, 0.933f, 1));
    auto quad = [&](float x, std::shared_ptr<Texture> map, float factor) {
        GameObject& o = engine_->createObject("quad");
        o.transform().setPosition(Vec3(x, 0, 0));
        o.addComponent<MeshFilter>(CreateQuadMesh(Vec2(0.9f)));
        auto m = std::make_shared<Material>();
        m->setColor(Color(0.5f, 0.5f, 0.5f, 1));
        m->setFloat("_Glossiness", 0.0f);
        // Moves only this call's copy of the pointer. The test keeps its own bumps, which two
        // quads share and which is refilled later.
        if (map) m->setTexture("_NormalMap", std::move(map));
        m->setFloat("_NormFactor", factor);
        o.addComponent<MeshRenderer>().setSharedMaterial(m);
    };
    quad(-1, nullptr, 1);
    // The texel stands for the normal 2c - 1 = (-0.5, 0, 0.87), a tilt of 30 degrees. A flat quad
    // faces the sun with a cosine of about 0.44; tilted towards it, that rises to about 0.83.
    quad(0, bumps, 1);
    quad(1, bumps, 0);
    test::runFrames(*engine_, 1);
    Image img = renderer_->readPixels();
    Rgb flat = at(img, Vec3(-1, 0, 0)), tilted = at(img, Vec3(0, 0, 0)),
        off = at(img, Vec3(1, 0, 0));
    EXPECT_GT(tilted.luma(), flat.luma() + 20) << "turned to the sun: " << tilted << " vs " << flat;
    EXPECT_NEAR(off.luma(), flat.luma(), 3) << "a factor of 0 leaves the surface flat";
    // Leaning away from the sun darkens instead.
    bumps->fill(Color(0.75f, 0.5f, 0.933f, 1));
    // Without apply() the new texels would stay on the CPU and the next frame would show the old
    // tilt. The normal now leans the other way and its cosine drops just below 0, so the sun adds
    // nothing. flat can be reused from the first picture because its quad and the sun are
    // unchanged.
    bumps->apply();
    test::runFrames(*engine_, 1);
    Rgb away = at(renderer_->readPixels(), Vec3(0, 0, 0));
    EXPECT_LT(away.luma(), flat.luma() - 20) << away << " vs " << flat;
}

TEST_P(GlRendererTest, GlossinessAndMetallicShapeTheHighlight) {
    GameObject& cam = engine_->createObject("cam");
    cam.transform().setPosition(Vec3(0, 0, -4));
    page_.camera = &cam.addComponent<Camera>();
    GameObject& sun = engine_->createObject("sun");
    sun.transform().setRotation(LookRotation(Vec3(0, 0, 1)));  // from behind the camera
    sun.addComponent<Light>().type = LightType::Directional;
    auto quad = [&](float x, float gloss, float metal) {
        GameObject& o = engine_->createObject("quad");
        o.transform().setPosition(Vec3(x, 0, 0));
        o.addComponent<MeshFilter>(CreateQuadMesh(Vec2(0.9f)));
        auto m = std::make_shared<Material>();
        // Mostly red with little green, so the green channel tells a white highlight from one
        // tinted by the surface.
        m->setColor(Color(0.8f, 0.1f, 0.1f, 1));
        m->setFloat("_Glossiness", gloss);
        m->setFloat("_Metallic", metal);
        o.addComponent<MeshRenderer>().setSharedMaterial(m);
    };
    // Matte, glossy plastic and glossy metal, from left to right, so that each check compares two
    // quads in the same picture.
    quad(-1, 0.0f, 0.0f);
    quad(0, 0.9f, 0.0f);
    quad(1, 0.9f, 1.0f);
    test::runFrames(*engine_, 1);
    Image img = renderer_->readPixels();
    // The highlight sits where a quad mirrors the sun into the camera: compare each quad's
    // brightest spot.
    auto brightest = [&](float x) {
        Vec2 c = screen(Vec3(x, 0, 0));
        Rgb best;
        // Every second pixel in a window of 40 pixels either way. A quad 0.9 m wide at 4 m covers
        // about 105 pixels, so the window stays within it and never picks up the background.
        for (int dy = -40; dy <= 40; dy += 2)
            for (int dx = -40; dx <= 40; dx += 2) {
                Rgb p = meanAround(img, c + Vec2(dx, dy));
                if (p.luma() > best.luma()) best = p;
            }
        return best;
    };
    Rgb matte = brightest(-1), glossy = brightest(0), metal = brightest(1);
    EXPECT_GT(glossy.luma(), matte.luma() + 30) << glossy << " vs " << matte;
    EXPECT_GT(glossy.g, matte.g + 30) << "a plastic highlight is white: " << glossy;
    EXPECT_GT(metal.r, metal.g + 100) << "a metal's highlight takes its colour: " << metal;
}

TEST_P(GlRendererTest, FogFadesDistantSurfacesIntoItsColour) {
    GameObject& cam = engine_->createObject("cam");
    page_.camera = &cam.addComponent<Camera>();
    // A reference to the renderer's own settings, so changes count from the next frame. Fog is
    // never switched on here: the test relies on its being on by default and turns it off only at
    // the end.
    RenderSettings& rs = renderer_->settings();
    rs.fogStart = 20;
    rs.fogEnd = 200;
    rs.fogColor = Color(0.9f, 0.9f, 0.2f, 1);
    auto box = [&](float x, float y, float z, float size) {
        GameObject& o = engine_->createObject("box");
        o.transform().setPosition(Vec3(x, y, z));
        o.addComponent<MeshFilter>(CreateCubeMesh(Vec3(size)));
        auto m = std::make_shared<Material>("Unlit");
        // No green at all, while the fog has much of it, so the green channel measures how much
        // fog lies over a box. Unlit keeps lighting out of the numbers.
        m->setColor(Color(0.8f, 0.0f, 0.0f, 1));
        o.addComponent<MeshRenderer>().setSharedMaterial(m);
    };
    // The arguments give the box's centre, so its front face is half its size nearer: 8 - 1 = 7 m.
    // The boxes are set apart in x and y so that none hides another.
    box(-2, 0, 8, 2);     // front face at 7 m: clear
    box(60, 0, 230, 60);  // front face at 200 m: all fog
    box(0, 12, 108, 16);  // about halfway
    test::runFrames(*engine_, 1);
    Image img = renderer_->readPixels();
    // Samples the front faces, not the centres, since the fog depends on the distance of the
    // surface seen.
    Rgb clear = at(img, Vec3(-2, 0, 7)), far = at(img, Vec3(60, 0, 200)),
        mid = at(img, Vec3(0, 12, 100));
    EXPECT_NEAR(clear.r, 204, 6) << clear;
    EXPECT_LT(clear.g, 5) << clear;
    EXPECT_NEAR(far.r, 230, 6) << far;
    EXPECT_NEAR(far.g, 230, 6) << far;
    // Fog grows linearly from 20 to 200 m: (100 - 20) / 180 is about 0.44, and 0.44 of the fog's
    // green of 230 is about 102.
    EXPECT_NEAR(mid.g, 230 * 0.45f, 25) << mid;
    rs.fog = false;
    test::runFrames(*engine_, 1);
    EXPECT_LT(at(renderer_->readPixels(), Vec3(60, 0, 200)).g, 5) << "fog off";
}

TEST_P(GlRendererTest, EightLightsLightOneObjectAndTheNinthWaits) {
    GameObject& cam = engine_->createObject("cam");
    cam.transform().setPosition(Vec3(0, 12, 0));
    // Looking straight down, the usual up direction would be parallel to the view and leave the
    // turn undefined, so world forward serves as up.
    cam.transform().setRotation(LookRotation(Vec3(0, -1, 0), kWorldForward));
    page_.camera = &cam.addComponent<Camera>();
    // Dim ambient light keeps the unlit ground dark, so the pools stand out by the margin tested
    // below.
    renderer_->settings().ambientIntensity = 0.2f;
    GameObject& ground = engine_->createObject("ground");
    ground.addComponent<MeshFilter>(CreatePlaneMesh(Vec2(20.0f)));
    auto m = std::make_shared<Material>();
    m->setColor(Color(0.5f, 0.5f, 0.5f, 1));
    m->setFloat("_Glossiness", 0.0f);
    ground.addComponent<MeshRenderer>().setSharedMaterial(m);
    auto lamp = [&](Vec3 at) {
        GameObject& o = engine_->createObject("lamp");
        // Hung 0.4 m above the ground with a range of 1.2 m, a lamp reaches about 1.1 m around the
        // point below it. The parameter at hides the fixture's at() in this lambda.
        o.transform().setPosition(at + Vec3(0, 0.4f, 0));
        auto& l = o.addComponent<Light>();
        l.range = 1.2f;
        l.intensity = 2;
    };
    // Added first, so being left out cannot come from being last in line. It is 6.5 m from the
    // middle, the row's ends 6.3 m.
    lamp(Vec3(0, 0, 6.5f));  // the farthest from the ground's middle: left out
    std::vector<Vec3> pools;
    for (int i = 0; i < kMaxLightsPerDraw; ++i) {
        // Eight lamps run from x = -6.3 to 6.3, centred on the ground. The row depends on
        // kMaxLightsPerDraw being 8: a ninth would sit at 8.1 m, farther out than the lamp meant
        // to be dropped.
        pools.push_back(Vec3(-6.3f + 1.8f * static_cast<float>(i), 0, 0));
        lamp(pools.back());
    }
    test::runFrames(*engine_, 1);
    Image img = renderer_->readPixels();
    save(img, "eight-lights");
    // Ground 4 m from the row and farther still from the extra lamp, out of reach of them all:
    // ambient light only.
    Rgb base = at(img, Vec3(0, 0, -4));
    for (const Vec3& p : pools) EXPECT_GT(at(img, p).luma(), base.luma() + 60) << p.x;
    EXPECT_NEAR(at(img, Vec3(0, 0, 6.5f)).luma(), base.luma(), 4) << "only 8 per draw";
}

TEST_P(GlRendererTest, MirroredObjectsKeepTheirFrontFaces) {
    GameObject& cam = engine_->createObject("cam");
    cam.transform().setPosition(Vec3(0, 0, -4));
    page_.camera = &cam.addComponent<Camera>();
    page_.camera->clearFlags = CameraClearFlags::SolidColor;
    page_.camera->backgroundColor = Color(0, 0, 0, 1);
    auto quad = [&](float x, Vec3 scale) {
        GameObject& o = engine_->createObject("quad");
        o.transform().setPosition(Vec3(x, 0, 0));
        o.transform().setLocalScale(scale);
        o.addComponent<MeshFilter>(CreateQuadMesh());  // one-sided, faces the camera
        auto m = std::make_shared<Material>("Unlit");
        o.addComponent<MeshRenderer>().setSharedMaterial(m);
    };
    quad(-1, Vec3(1));
    // A negative scale on one axis reverses the winding of the triangles on screen. Unless the
    // renderer allows for that, the quad is culled as a back face and the black background shows.
    quad(1, Vec3(-1, 1, 1));  // mirrored left to right: still faces the camera
    test::runFrames(*engine_, 1);
    Image img = renderer_->readPixels();
    EXPECT_GT(at(img, Vec3(-1, 0, 0)).luma(), 250);
    EXPECT_GT(at(img, Vec3(1, 0, 0)).luma(), 250);
}

/// A white unit cube, unlit, in front of a camera at the origin on black.
GameObject& whiteCubeOnBlack(Engine& engine, RenderTestPage& page, Vec3 at, float turn = 0) {
    GameObject& cam = engine.createObject("cam");
    // Handing the camera to the page is what makes screen() and at() usable in the calling test.
    page.camera = &cam.addComponent<Camera>();
    page.camera->clearFlags = CameraClearFlags::SolidColor;
    page.camera->backgroundColor = Color(0, 0, 0, 1);
    GameObject& cube = engine.createObject("cube");
    cube.transform().setPosition(at);
    // Turns about the viewing axis, so the front face stays at its distance and parallel to the
    // picture. For a cube straight ahead that face hides all the others.
    cube.transform().setRotation(AngleAxis(turn, kWorldForward));
    cube.addComponent<MeshFilter>(CreateCubeMesh());
    cube.addComponent<MeshRenderer>().setSharedMaterial(std::make_shared<Material>("Unlit"));
    return cube;
}

// Every pixel is counted in exactly one of black, white and blended; grey is a part of blended and
// not a fourth class.
struct EdgeCount {
    int black = 0, white = 0, blended = 0;
    int grey = 0;  ///< of the blended, those with equal channels: a mix of black and white
};

EdgeCount countEdges(const Image& img) {
    EdgeCount n;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const glm::u8vec4 p = img.pixel(x, y);
            // The spread between the smallest and largest channel sorts a pixel, with 2 steps of
            // slack for rounding: (2, 1, 0) is black, (128, 128, 127) is blended and grey, (255,
            // 0, 0) is blended but not grey.
            const int lo = std::min({p.r, p.g, p.b}), hi = std::max({p.r, p.g, p.b});
            if (hi <= 2) {
                ++n.black;
            } else if (lo >= 253) {
                ++n.white;
            } else {
                ++n.blended;
                if (hi - lo <= 2) ++n.grey;
            }
        }
    return n;
}

TEST_P(GlRendererTest, MultisamplingSmoothsEdgesAndCanBeSwitchedOff) {
    whiteCubeOnBlack(*engine_, page_, Vec3(0, 0, 4), 20);
    EXPECT_EQ(renderer_->settings().msaaSamples, 4) << "on unless switched off";
    ASSERT_GE(renderer_->maxMsaaSamples(), 4) << "Mesa offers 4 samples on GL and GLES";
    test::runFrames(*engine_, 1);
    // Checked after a frame, because that is when the renderer takes up the setting. The value is
    // the number in use, which can be lower than the one asked for.
    EXPECT_EQ(renderer_->msaaSamples(), 4);
    const Image on = renderer_->readPixels();
    save(on, "msaa-on");
    // The face is 134 px square, tilted: at four samples a pixel, about every other pixel
    // along its 535 px of edge has samples either side and is resolved to a grey.
    const float side = 1 / (2 * 3.5f * std::tan(30 * kDeg2Rad)) * kHeight;
    const EdgeCount smooth = countEdges(on);
    // The area is about 17,850 pixels. The slack of two sides, about 267, covers edge pixels that
    // are not fully white.
    EXPECT_NEAR(smooth.white, side * side, 2 * side);
    EXPECT_GT(smooth.blended, 2 * side) << "the edges' pixels mix the cube and the background";
    EXPECT_EQ(smooth.grey, smooth.blended) << "and nothing else";

    renderer_->settings().msaaSamples = 1;
    test::runFrames(*engine_, 1);
    EXPECT_EQ(renderer_->msaaSamples(), 1);
    const Image off = renderer_->readPixels();
    save(off, "msaa-off");
    const EdgeCount hard = countEdges(off);
    EXPECT_EQ(hard.blended, 0) << "every pixel is the cube's or the background's";
    EXPECT_NEAR(hard.white, side * side, 2 * side) << "the same cube";

    // More than the context offers is capped, not refused.
    renderer_->settings().msaaSamples = 1000;
    test::runFrames(*engine_, 1);
    // The cap depends on the context, so the expected value is asked for and not written as a
    // number. The edge count then shows that the capped setting still smooths.
    EXPECT_EQ(renderer_->msaaSamples(), renderer_->maxMsaaSamples());
    EXPECT_GT(countEdges(renderer_->readPixels()).blended, 2 * side);
}

TEST_P(GlRendererTest, PortraitViewShowsTheWidthOfTheLandscapeView) {
    whiteCubeOnBlack(*engine_, page_, Vec3(0, 0, 4));
    // The part of the middle row the cube's front face (1 m wide, 3.5 m away) covers.
    auto coveredWidth = [&](const char* name) {
        test::runFrames(*engine_, 1);
        const Image img = renderer_->readPixels();
        save(img, name);
        int covered = 0;
        for (int x = 0; x < img.width; ++x) covered += img.pixel(x, img.height / 2).r > 127;
        // A share of the width and not a pixel count, so that pictures of different widths can be
        // compared.
        return static_cast<float>(covered) / static_cast<float>(img.width);
    };
    const float landscape = coveredWidth("landscape");
    renderer_->setDrawableSize(kHeight, kWidth);
    const float portrait = coveredWidth("portrait");
    // Evaluated from left to right in floating point; 16 / 9 written on its own would be integer
    // division and give 1.
    const float tanHalfWidth = std::tan(30 * kDeg2Rad) * 16 / 9;
    // About 0.139 of the width, or 134 of 960 pixels, with two pixels of slack. In portrait the
    // same share is 75 of 540 pixels; keeping the landscape height would give 0.44.
    EXPECT_NEAR(landscape, 1 / (2 * 3.5f * tanHalfWidth), 2.0f / kWidth);
    EXPECT_NEAR(portrait, landscape, 2.0f / kHeight)
        << "upright, the cube would cover " << 1 / (2 * 3.5f * std::tan(30 * kDeg2Rad) * 9 / 16)
        << " of the width with the height of the landscape view";
}

TEST_P(GlRendererTest, ACameraDrawsIntoItsTargetTextureWhichTheScreenThenShows) {
    // Away from the screen's view: a camera that clears to blue, seeing a near green square
    // in front of a far red one. Drawn near first (opaque goes front to back), the far
    // square covers the near one unless the target has a depth buffer of its own.
    auto square = [&](const char* name, Vec3 centre, Vec2 size, Color colour,
                      std::shared_ptr<Texture> picture = nullptr) {
        GameObject& o = engine_->createObject(name);
        o.transform().setPosition(centre);
        auto mesh = std::make_shared<Mesh>(name);
        const Vec2 h = size * 0.5f;
        mesh->setVertices(
            {Vec3(-h.x, -h.y, 0), Vec3(-h.x, h.y, 0), Vec3(h.x, h.y, 0), Vec3(h.x, -h.y, 0)});
        // Texture coordinates (0, 0) lie at the bottom left, so a picture appears upright and not
        // mirrored. The mapping from texture to screen positions further down counts on this.
        mesh->setUv({Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
        mesh->setTriangles({0, 1, 2, 0, 2, 3}, 0);
        mesh->recalculateNormals();
        mesh->recalculateBounds();
        o.addComponent<MeshFilter>(mesh);
        auto m = std::make_shared<Material>("Unlit");
        m->setColor(colour);
        if (picture) m->setMainTexture(std::move(picture));
        o.addComponent<MeshRenderer>().setSharedMaterial(m);
    };
    // Far enough to the side that neither camera sees the other's squares. The mirror camera
    // therefore never sees the square that shows its own picture.
    const Vec3 away(40.0f, 0.0f, 0.0f);
    square("far red", away + Vec3(0, 0, 4), Vec2(3, 2), Color(1, 0, 0, 1));
    square("near green", away + Vec3(-0.4f, 0, 2), Vec2(0.8f, 0.8f), Color(0, 1, 0, 1));
    const std::shared_ptr<Texture> target = Texture::renderTarget(128, 64, "mirror");
    GameObject& mirror = engine_->createObject("mirror camera");
    mirror.transform().setPosition(away);
    auto& mirrorCam = mirror.addComponent<Camera>();
    mirrorCam.clearFlags = CameraClearFlags::SolidColor;
    mirrorCam.backgroundColor = Color(0, 0, 1, 1);
    mirrorCam.depth = 10;  // higher than the screen's camera: a target never takes the screen
    mirrorCam.targetTexture = target;

    GameObject& cam = engine_->createObject("cam");
    page_.camera = &cam.addComponent<Camera>();
    page_.camera->clearFlags = CameraClearFlags::SolidColor;
    page_.camera->backgroundColor = Color(0, 0, 0, 1);
    // The screen shows the picture on a 2 x 1 m square at 2 m.
    square("screen", Vec3(0, 0, 2), Vec2(2, 1), Color(1, 1, 1, 1), target);
    // A single frame: the screen can show the picture only if the target is drawn before the
    // screen's view.
    test::runFrames(*engine_, 1);
    EXPECT_EQ(renderer_->stats().targets, 1);

    const Vec2 size(128, 64);
    auto pictureAt = [&](const Vec3& world) {
        // Projects with the size of the target, not of the screen, because the result is used as a
        // position in the 128 by 64 picture.
        return Vec2(mirrorCam.worldToScreenPoint(world, size));
    };
    const Vec2 green = pictureAt(away + Vec3(-0.4f, 0, 2));
    // Off the red square's centre: to the right of the green one, which would otherwise cover it,
    // and within the 3 by 2 m.
    const Vec2 red = pictureAt(away + Vec3(0.9f, 0.5f, 4));
    const Vec2 blue(6, 6);
    const Image picture = renderer_->readTexture(*target);
    save(picture, "target-texture");
    ASSERT_EQ(picture.width, 128);
    ASSERT_EQ(picture.height, 64);
    const Rgb g = meanAround(picture, green), r = meanAround(picture, red),
              b = meanAround(picture, blue);
    EXPECT_GT(g.g, 240) << "the near square stays in front: " << g;
    EXPECT_LT(g.r, 15) << g;
    EXPECT_GT(r.r, 240) << r;
    EXPECT_LT(r.g + r.b, 15) << r;
    EXPECT_GT(b.b, 240) << b;
    EXPECT_LT(b.r + b.g, 15) << b;

    // The same frame's picture on the screen, where the square's texture coordinates put it.
    const Image screen = renderer_->readPixels();
    save(screen, "target-on-screen");
    auto onScreen = [&](Vec2 px) {
        // Turns a target pixel into the point of the 2 by 1 m square that shows it: (64, 32) lands
        // on its centre (0, 0, 2) and (0, 0) on its lower left corner.
        return at(screen, Vec3(-1 + 2 * px.x / 128, -0.5f + px.y / 64, 2));
    };
    // The blue sample moves two pixels inwards, away from the square's edge and the black
    // background beyond it.
    const Rgb sg = onScreen(green), sr = onScreen(red), sb = onScreen(blue + Vec2(2, 2));
    EXPECT_GT(sg.g, 230) << sg;
    EXPECT_LT(sg.r + sg.b, 30) << sg;
    EXPECT_GT(sr.r, 230) << sr;
    EXPECT_LT(sr.g + sr.b, 30) << sr;
    EXPECT_GT(sb.b, 230) << sb;
    EXPECT_LT(sb.r + sb.g, 30) << sb;

    // It follows its camera: the green square moves out of sight, the next frame shows red.
    engine_->find("near green")->transform().setPosition(away + Vec3(0, 30, 2));
    test::runFrames(*engine_, 1);
    // Seen through the old green position, the line of sight now reaches the red square behind it,
    // so red and not the blue background is expected.
    const Rgb moved = meanAround(renderer_->readTexture(*target), green);
    EXPECT_GT(moved.r, 240) << moved;
    EXPECT_LT(moved.g, 15) << moved;
    // Switched off, the camera draws nothing more and the texture keeps its last picture.
    mirror.setActive(false);
    // The green square returns to its first place, so a camera still drawing would turn this pixel
    // green. Red there proves that the texture was left alone.
    engine_->find("near green")->transform().setPosition(away + Vec3(-0.4f, 0, 2));
    test::runFrames(*engine_, 1);
    EXPECT_EQ(renderer_->stats().targets, 0);
    EXPECT_GT(meanAround(renderer_->readTexture(*target), green).r, 240);
}

// Runs every TEST_P above once for each context. The lambda turns the parameter into the end of
// the test's name, as in Contexts/GlRendererTest.MirroredObjectsKeepTheirFrontFaces/GLES, which
// can be used to filter runs.
INSTANTIATE_TEST_SUITE_P(Contexts, GlRendererTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES" : "DesktopGL"; });

}  // namespace
}  // namespace sky
