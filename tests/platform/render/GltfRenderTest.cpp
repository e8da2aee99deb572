// What a model looks like on the GPU (offscreen, desktop OpenGL and OpenGL ES): a glTF
// file's embedded picture reaches the screen with its colours unchanged; surfaces are lit in
// linear light and written in sRGB; glossy surfaces mirror the sky; normal-mapped ground
// shows its relief; emission and metallic-roughness maps do what their names say.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GltfModel.h"
#include "platform/render/GltfTestModel.h"
#include "platform/render/Light.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "support/GlEngine.h"
#include "support/OffscreenGl.h"
#include "support/PixelProbe.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using test::meanAround;
using test::Rgb;

class GltfRenderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_EQ(test::openGlEngine(640, 360, GetParam(), window_, engine_, renderer_), "");
        renderer_->settings().fog = false;
        GameObject& cam = engine_->createObject("cam");
        camera_ = &cam.addComponent<Camera>();
        camera_->clearFlags = CameraClearFlags::SolidColor;
        camera_->backgroundColor = Color(0, 0, 0, 1);
    }
    void TearDown() override {
        engine_.reset();
        window_.reset();
    }

    Rgb at(const Image& img, const Vec3& world) const {
        const Vec3 p =
            camera_->worldToScreenPoint(world, Vec2(renderer_->width(), renderer_->height()));
        EXPECT_GT(p.z, 0) << "behind the camera";
        return meanAround(img, Vec2(p));
    }
    Image frame() {
        test::runFrames(*engine_, 1);
        return renderer_->readPixels();
    }
    GameObject& quad(const Vec3& at, const Quat& rotation, const Vec2& size,
                     std::shared_ptr<Material> m) {
        GameObject& o = engine_->createObject("quad");
        o.transform().setPositionAndRotation(at, rotation);
        o.addComponent<MeshFilter>(CreateQuadMesh(size));
        o.addComponent<MeshRenderer>().setSharedMaterial(std::move(m));
        return o;
    }
    Light& sun(const Vec3& travel) {
        GameObject& s = engine_->createObject("sun");
        s.transform().setRotation(LookRotation(glm::normalize(travel)));
        Light& l = s.addComponent<Light>();
        l.type = LightType::Directional;
        return l;
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    GlRenderer* renderer_ = nullptr;
    Camera* camera_ = nullptr;
};

TEST_P(GltfRenderTest, AModelsEmbeddedPictureReachesTheScreenWithItsColours) {
    test::GltfTestModel src;
    // Unlit, so the picture's colours are what the screen must show.
    src.model.materials[0].extensions["KHR_materials_unlit"] =
        tinygltf::Value(tinygltf::Value::Object());
    src.model.materials[0].pbrMetallicRoughness.baseColorFactor = {1, 1, 1, 1};
    src.model.materials[0].emissiveFactor = {0, 0, 0};
    src.model.samplers[0].magFilter = TINYGLTF_TEXTURE_FILTER_NEAREST;
    const std::vector<std::uint8_t> bytes = src.write();
    GltfReport report;
    auto m = LoadGltfMemory(bytes.data(), bytes.size(), "quad.glb", &report);
    ASSERT_TRUE(m) << report.error;
    // The model's quad spans -1..1 at the child, scaled 2 by the parent, which turns the
    // file's +Z to our -X: it stands at x = -1 facing -X, over z -1..3 and y 0..4, with the
    // picture's top-left quarter (red) at its top, towards +Z. Look at it from -X.
    m->instantiate(*engine_, nullptr, "Model");
    camera_->transform().setPositionAndRotation(Vec3(-12, 2, 1), LookRotation(Vec3(1, 0, 0)));
    const Image img = frame();
    const Rgb red = at(img, Vec3(-1, 3, 2));
    const Rgb blue = at(img, Vec3(-1, 1, 0));
    const Rgb alsoBlue = at(img, Vec3(-1, 3, 0));
    EXPECT_GT(red.r, 250) << "the file's top-left pixel: " << red;
    EXPECT_LT(red.b, 5) << red;
    for (const Rgb& b : {blue, alsoBlue}) {
        EXPECT_GT(b.b, 250) << b;
        EXPECT_LT(b.r, 5) << b;
    }
    // Seen by a camera looking along +X, +Z is on the left: the model keeps its left and
    // right.
    const Vec3 left =
        camera_->worldToScreenPoint(Vec3(-1, 3, 2), Vec2(renderer_->width(), renderer_->height()));
    EXPECT_LT(left.x, renderer_->width() * 0.5f);
}

TEST_P(GltfRenderTest, LightIsAddedInLinearLightAndWrittenInSrgb) {
    renderer_->settings().ambientIntensity = 0;
    camera_->transform().setPosition(Vec3(0, 0, -3));
    sun(Vec3(0.866f, 0, 0.5f));  // 60 degrees off the quads' normal: half the light
    auto grey = std::make_shared<Material>();
    grey->setColor(Color(0.5f, 0.5f, 0.5f, 1));
    grey->setFloat("_Glossiness", 0.0f);
    quad(Vec3(-0.6f, 0, 0), Quat(1, 0, 0, 0), Vec2(1), grey);
    auto lamp = std::make_shared<Material>("Unlit");
    lamp->setColor(Color(0.5f, 0.5f, 0.5f, 1));
    quad(Vec3(0.6f, 0, 0), Quat(1, 0, 0, 0), Vec2(1), lamp);
    const Image img = frame();
    // sRGB 0.5 is 0.214 of the light; half of that, written back in sRGB, is 0.36 (92 of
    // 255), where multiplying the picked colour would have given 64. A little more comes
    // from the surface's faint highlight.
    const Rgb lit = at(img, Vec3(-0.6f, 0, 0));
    EXPECT_NEAR(lit.g, 94, 7) << lit;
    const Rgb unlit = at(img, Vec3(0.6f, 0, 0));
    EXPECT_NEAR(unlit.g, 128, 2) << "unlit colours show as picked: " << unlit;
}

TEST_P(GltfRenderTest, GlossySurfacesMirrorTheSkyAndRoughOnesDoNot) {
    RenderSettings& rs = renderer_->settings();
    rs.ambientIntensity = 1;
    rs.skyHorizon = Color(0.9f, 0.9f, 1.0f, 1);
    rs.skyGround = Color(0.05f, 0.05f, 0.05f, 1);
    // Looking down at two black floors at a low angle: what they show is what they mirror.
    camera_->transform().setPositionAndRotation(Vec3(0, 1, -6), LookRotation(Vec3(0, -0.25f, 1)));
    auto floor = [&](float x, float gloss, float metallic, Color c) {
        auto m = std::make_shared<Material>();
        m->setColor(c);
        m->setFloat("_Glossiness", gloss);
        m->setFloat("_Metallic", metallic);
        quad(Vec3(x, 0, 0), AngleAxis(90, kWorldRight), Vec2(1.8f, 6), m);
    };
    floor(-1.2f, 0.97f, 0, Color(0, 0, 0, 1));
    floor(1.2f, 0.0f, 0, Color(0, 0, 0, 1));
    const Image img = frame();
    const Rgb glossy = at(img, Vec3(-1.2f, 0, 0)), rough = at(img, Vec3(1.2f, 0, 0));
    EXPECT_GT(glossy.luma(), rough.luma() + 60)
        << "the sky mirrored: " << glossy << " vs " << rough;
    EXPECT_GT(glossy.b, glossy.r) << "in the sky's colour: " << glossy;
    EXPECT_LT(rough.luma(), 40) << rough;
}

TEST_P(GltfRenderTest, AGlossyMetalMirrorsTheSkyInItsOwnColour) {
    RenderSettings& rs = renderer_->settings();
    rs.ambientIntensity = 1;
    rs.skyZenith = rs.skyHorizon = Color(0.9f, 0.9f, 0.9f, 1);
    rs.skyGround = Color(0.05f, 0.05f, 0.05f, 1);
    // Two plates leaning back, seen from the front at 45 degrees: each mirrors the sky above.
    camera_->transform().setPosition(Vec3(0, 0, -4));
    auto plate = [&](float x, Color c, float metallic) {
        auto m = std::make_shared<Material>();
        m->setColor(c);
        m->setFloat("_Glossiness", 0.95f);
        m->setFloat("_Metallic", metallic);
        quad(Vec3(x, 0, 0), AngleAxis(45, kWorldRight), Vec2(1.6f), m);
    };
    plate(-1, Color(1, 0.25f, 0.15f, 1), 1);
    plate(1, Color(0.7f, 0.7f, 0.7f, 1), 1);
    const Image img = frame();
    const Rgb copper = at(img, Vec3(-1, 0, 0)), steel = at(img, Vec3(1, 0, 0));
    EXPECT_GT(copper.r, 200) << copper;
    EXPECT_LT(copper.g, 0.6f * copper.r) << "tinted: " << copper;
    EXPECT_NEAR(steel.r, steel.g, 8) << "a grey metal mirrors grey: " << steel;
    EXPECT_GT(steel.luma(), 120) << "nearly half of a bright sky: " << steel;
}

TEST_P(GltfRenderTest, NormalMappedGroundShowsItsRelief) {
    renderer_->settings().ambientIntensity = 0.3f;
    camera_->transform().setPositionAndRotation(Vec3(0, 4, -4), LookRotation(Vec3(0, -1, 1)));
    sun(Vec3(0.9f, -0.44f, 0));  // low, from the left: bumps lit on one side, dark on the other
    // Ridges across u: the normals lean left on one half of every stripe, right on the other.
    auto ridges = std::make_shared<Texture>(16, 4);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y)
            ridges->setPixel(x, y,
                             (x / 2) % 2 ? Color(0.2f, 0.5f, 0.9f, 1) : Color(0.8f, 0.5f, 0.9f, 1));
    ridges->filterMode = FilterMode::Point;
    ridges->apply();
    auto ground = [&](float x, bool mapped) {
        auto m = std::make_shared<Material>();
        m->setColor(Color(0.55f, 0.5f, 0.45f, 1));
        m->setFloat("_Glossiness", 0.1f);
        if (mapped) m->setTexture("_NormalMap", ridges);
        quad(Vec3(x, 0, 0), AngleAxis(90, kWorldRight), Vec2(2.5f), m);
    };
    ground(-1.4f, true);
    ground(1.4f, false);
    const Image img = frame();
    // Across one texture width (8 stripes) the mapped ground swings between light and dark;
    // the plain one stays even.
    auto swing = [&](float x0) {
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i <= 32; ++i) {
            const Rgb c = at(img, Vec3(x0 - 1.0f + 2.0f * static_cast<float>(i) / 32.0f, 0, 0));
            lo = std::min(lo, c.luma());
            hi = std::max(hi, c.luma());
        }
        return hi - lo;
    };
    EXPECT_GT(swing(-1.4f), 40) << "relief";
    EXPECT_LT(swing(1.4f), 8) << "flat";
}

TEST_P(GltfRenderTest, EmissionAndMetallicRoughnessMapsActWhereTheyAreWhite) {
    renderer_->settings().ambientIntensity = 0.05f;
    camera_->transform().setPosition(Vec3(0, 0, -4));
    sun(Vec3(0, 0, 1));  // from behind the camera: the mirror point is straight ahead
    auto halves = [](Color left, Color right) {
        auto t = std::make_shared<Texture>(2, 1);
        t->setPixel(0, 0, left);
        t->setPixel(1, 0, right);
        t->filterMode = FilterMode::Point;
        t->mipmaps = false;
        t->apply();
        return t;
    };
    // Black metal gives back no light of its own: only the emission shows.
    auto glow = std::make_shared<Material>();
    glow->setColor(Color(0, 0, 0, 1));
    glow->setFloat("_Metallic", 1.0f);
    glow->setColor("_EmissionColor", Color(0.2f, 0.9f, 0.2f, 1));
    glow->setTexture("_EmissionMap", halves(Color(1, 1, 1, 1), Color(0, 0, 0, 1)));
    quad(Vec3(-1.2f, 1.0f, 0), Quat(1, 0, 0, 0), Vec2(1.6f, 0.8f), glow);
    // Left half smooth metal (G 0.1, B 1), right half rough plastic (G 1, B 0); the left
    // half's middle is where it mirrors the sun into the camera.
    auto shiny = std::make_shared<Material>();
    shiny->setColor(Color(0.5f, 0.5f, 0.5f, 1));
    shiny->setFloat("_Glossiness", 0.5f);
    shiny->setFloat("_Metallic", 1.0f);
    shiny->setTexture("_MetallicRoughnessMap", halves(Color(0, 0.1f, 1, 1), Color(0, 1, 0, 1)));
    quad(Vec3(0.4f, 0, 0), Quat(1, 0, 0, 0), Vec2(1.6f, 0.8f), shiny);
    const Image img = frame();
    const Rgb lit = at(img, Vec3(-1.6f, 1.0f, 0)), dark = at(img, Vec3(-0.8f, 1.0f, 0));
    EXPECT_GT(lit.g, 200) << lit;
    EXPECT_LT(dark.g, 20) << dark;
    const Rgb highlight = at(img, Vec3(0, 0, 0)), metalAway = at(img, Vec3(-0.3f, 0.3f, 0)),
              plastic = at(img, Vec3(0.8f, 0, 0));
    EXPECT_GT(highlight.luma(), plastic.luma() + 60) << highlight << " vs " << plastic;
    EXPECT_LT(metalAway.luma(), plastic.luma() - 15)
        << "away from its highlight a metal has no diffuse light: " << metalAway << " vs "
        << plastic;
}

INSTANTIATE_TEST_SUITE_P(Contexts, GltfRenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES" : "DesktopGL"; });

}  // namespace
}  // namespace sky
