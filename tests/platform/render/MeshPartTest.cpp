// Part edits of a dynamic mesh: what the mesh records of them, and, on a real context (desktop
// OpenGL and OpenGL ES), that a copy brought up to date piecewise draws exactly what a copy
// uploaded whole draws, through recolouring, moving, erasing, edits at both ends of the lists,
// whole changes between part edits and an index past the end.
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/Window.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "support/GlEngine.h"
#include "support/OffscreenGl.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

using Vertices = std::vector<Vec3>;
using Normals = std::vector<Vec3>;
using Colours = std::vector<Color>;
using Uvs = std::vector<Vec2>;
using Indices = std::vector<std::uint32_t>;

constexpr int kQuads = 20;

// A row of separate quads across the view, each drawn from both sides, so the camera sees
// every one whichever way it winds.
std::shared_ptr<Mesh> quadRow() {
    auto m = std::make_shared<Mesh>("QuadRow");
    Vertices v;
    Indices t;
    for (int q = 0; q < kQuads; ++q) {
        const float x0 = -8.0f + 0.8f * static_cast<float>(q), x1 = x0 + 0.6f;
        const auto b = static_cast<std::uint32_t>(v.size());
        v.insert(v.end(), {{x0, 0, -1}, {x0, 0, 1}, {x1, 0, 1}, {x1, 0, -1}});
        t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3, b, b + 2, b + 1, b, b + 3, b + 2});
    }
    m->setVertices(std::move(v));
    m->setColors(Colours(4 * kQuads, Color(1, 1, 1, 1)));
    m->setTriangles(std::move(t));
    m->recalculateBounds();
    m->markDynamic();
    return m;
}

void paintQuad(Colours& c, Mesh::Part& part, int q, const Color& colour) {
    for (int k = 0; k < 4; ++k) {
        c[static_cast<std::size_t>(4 * q + k)] = colour;
        part.vertex(static_cast<std::size_t>(4 * q + k));
    }
}

TEST(MeshPart, RecordsTheSpanWrittenUntilTakenAndAWholeChangeDropsIt) {
    auto m = quadRow();
    const unsigned v0 = m->version();
    m->editPart(0, [](Vertices& v, Normals&, Colours&, Uvs&, Indices& t, Mesh::Part& part) {
        v[9].y = 0.5f;
        part.vertex(9);
        v[30].y = 0.5f;
        part.vertex(30);
        t[100] = 0;
        part.index(100);
    });
    EXPECT_GT(m->version(), v0);
    const MeshPartChange& c = m->partChange();
    EXPECT_EQ(c.fromVersion, v0);
    EXPECT_EQ(c.vertices.first, 9u);
    EXPECT_EQ(c.vertices.end, 31u);
    ASSERT_EQ(c.indices.size(), 1u);
    EXPECT_EQ(c.indices[0].first, 100u);
    EXPECT_EQ(c.indices[0].end, 101u);
    EXPECT_TRUE(m->subMeshValid(0));

    m->takePartChange();
    EXPECT_EQ(m->partChange().fromVersion, 0u);
    // A new run starts from the version it finds.
    const unsigned v1 = m->version();
    m->editPart(0, [](Vertices&, Normals&, Colours& c, Uvs&, Indices&, Mesh::Part& part) {
        paintQuad(c, part, 2, Color(1, 0, 0, 1));
    });
    EXPECT_EQ(m->partChange().fromVersion, v1);
    // Any other change is a change of the whole mesh.
    m->setColors(Colours(4 * kQuads, Color(0, 1, 0, 1)));
    EXPECT_EQ(m->partChange().fromVersion, 0u);
    // So is a part edit that changes a list's length.
    m->editPart(0, [](Vertices&, Normals& n, Colours&, Uvs&, Indices&, Mesh::Part&) {
        n.assign(4 * kQuads, kWorldUp);
    });
    EXPECT_EQ(m->partChange().fromVersion, 0u);
    EXPECT_EQ(m->normals().size(), static_cast<std::size_t>(4 * kQuads));
}

TEST(MeshPart, AnIndexPastTheEndMakesTheSubMeshUndrawableUntilMended) {
    auto m = quadRow();
    ASSERT_TRUE(m->subMeshValid(0));
    LogCapture log;
    m->editPart(0, [](Vertices&, Normals&, Colours&, Uvs&, Indices& t, Mesh::Part& part) {
        t[17] = 4 * kQuads;  // one past the last vertex
        part.index(17);
    });
    EXPECT_FALSE(m->subMeshValid(0));
    EXPECT_TRUE(log.contains("past the 80 vertices"));
    m->editPart(0, [](Vertices&, Normals&, Colours&, Uvs&, Indices& t, Mesh::Part& part) {
        t[17] = 3;
        part.index(17);
    });
    EXPECT_TRUE(m->subMeshValid(0));
}

constexpr int kWidth = 480;
constexpr int kHeight = 270;

class MeshPartGlTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_EQ(test::openGlEngine(kWidth, kHeight, GetParam(), window_, engine_, renderer_), "");

        GameObject& cam = engine_->createObject("Camera");
        auto& camera = cam.addComponent<Camera>();
        camera.clearFlags = CameraClearFlags::SolidColor;
        camera.backgroundColor = Color(0, 0, 0, 1);
        cam.transform().setPosition(Vec3(0.0f, 10.0f, 0.0f));
        cam.transform().setEulerAngles(Vec3(90.0f, 0.0f, 0.0f));  // straight down
        material_ = std::make_shared<Material>("Unlit");
        mesh_ = quadRow();
        patched_ = &object("Patched", mesh_);
    }
    void TearDown() override {
        engine_.reset();  // GPU copies go while their context is still there
        window_.reset();
    }

    GameObject& object(const char* name, std::shared_ptr<Mesh> mesh) {
        GameObject& o = engine_->createObject(name);
        o.addComponent<MeshFilter>().setMesh(std::move(mesh));
        o.addComponent<MeshRenderer>().setSharedMaterial(material_);
        return o;
    }
    Image draw() {
        engine_->runFrame(1.0f / 60.0f);
        return renderer_->readPixels();
    }
    // The picture of the piecewise-updated copy, checked against a copy of the same mesh
    // uploaded whole; returns it for further checks.
    Image drawAndCompare(const char* what) {
        SCOPED_TRACE(what);
        Image patched = draw();
        patched_->setActive(false);
        GameObject& whole = object("Whole", std::make_shared<Mesh>(*mesh_));
        Image reference = draw();
        engine_->destroyImmediate(whole);
        patched_->setActive(true);
        EXPECT_EQ(patched.width, reference.width);
        EXPECT_TRUE(patched.rgba == reference.rgba) << "the patched copy draws something else";
        int lit = 0;
        for (std::size_t i = 0; i < patched.rgba.size(); i += 4)
            if (patched.rgba[i] + patched.rgba[i + 1] + patched.rgba[i + 2] > 60) ++lit;
        EXPECT_GT(lit, kWidth * kHeight / 50) << "the quads are in the picture";
        return patched;
    }
    // The colour in the middle of quad q.
    glm::u8vec4 middleOf(const Image& img, int q, float z = 0.0f) const {
        const float x = -8.0f + 0.8f * static_cast<float>(q) + 0.3f;
        const Vec3 p = engine_->findObjectOfType<Camera>()->worldToScreenPoint(
            Vec3(x, 0.0f, z), Vec2(renderer_->width(), renderer_->height()));
        return img.pixel(static_cast<int>(p.x), img.height - 1 - static_cast<int>(p.y));
    }

    std::unique_ptr<Window> window_;
    std::unique_ptr<Engine> engine_;
    GlRenderer* renderer_ = nullptr;
    std::shared_ptr<Material> material_;
    std::shared_ptr<Mesh> mesh_;
    GameObject* patched_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Flavours, MeshPartGlTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "GLES" : "GL";
                         });

TEST_P(MeshPartGlTest, APatchedCopyDrawsWhatAWholeUploadDraws) {
    Mesh& m = *mesh_;
    Image img = drawAndCompare("as made");
    EXPECT_GT(middleOf(img, 3).r, 200);

    // Recolour one quad, move another, erase a third: one run of part edits.
    m.editPart(0, [](Vertices& v, Normals&, Colours& c, Uvs&, Indices& t, Mesh::Part& part) {
        paintQuad(c, part, 3, Color(1, 0, 0, 1));
        for (int k = 0; k < 4; ++k) {
            v[static_cast<std::size_t>(4 * 7 + k)].z += 2.5f;
            part.vertex(static_cast<std::size_t>(4 * 7 + k));
        }
        for (int k = 0; k < 12; ++k) {
            t[static_cast<std::size_t>(12 * 12 + k)] = 48;
            part.index(static_cast<std::size_t>(12 * 12 + k));
        }
    });
    img = drawAndCompare("recoloured, moved, erased");
    EXPECT_GT(middleOf(img, 3).r, 200);
    EXPECT_LT(middleOf(img, 3).g, 40);
    EXPECT_LT(middleOf(img, 7).r, 40) << "moved away";
    EXPECT_GT(middleOf(img, 7, 2.5f).r, 200) << "moved here";
    EXPECT_LT(middleOf(img, 12).r, 40) << "erased";

    // Two edits between frames, at both ends of the lists.
    m.editPart(0, [](Vertices&, Normals&, Colours& c, Uvs&, Indices&, Mesh::Part& part) {
        paintQuad(c, part, 0, Color(0, 0, 1, 1));
    });
    m.editPart(0, [](Vertices&, Normals&, Colours& c, Uvs&, Indices& t, Mesh::Part& part) {
        paintQuad(c, part, kQuads - 1, Color(0, 0, 1, 1));
        const std::size_t k = 12 * 12;
        const std::uint32_t b = 48;
        const std::uint32_t quad[12] = {b, b + 1, b + 2, b, b + 2, b + 3,
                                        b, b + 2, b + 1, b, b + 3, b + 2};
        for (std::size_t i = 0; i < 12; ++i) {
            t[k + i] = quad[i];
            part.index(k + i);
        }
    });
    img = drawAndCompare("both ends, and the erased quad back");
    EXPECT_GT(middleOf(img, 0).b, 200);
    EXPECT_GT(middleOf(img, kQuads - 1).b, 200);
    EXPECT_GT(middleOf(img, 12).r, 200);

    // A whole change, then part edits on top of it before the next frame.
    m.setColors(Colours(4 * kQuads, Color(0, 1, 0, 1)));
    m.editPart(0, [](Vertices&, Normals&, Colours& c, Uvs&, Indices&, Mesh::Part& part) {
        paintQuad(c, part, 5, Color(1, 0, 0, 1));
    });
    img = drawAndCompare("whole, then part");
    EXPECT_GT(middleOf(img, 4).g, 200);
    EXPECT_GT(middleOf(img, 5).r, 200);

    // An index past the end: the sub-mesh is left out rather than handed to the GPU, and
    // drawn again once mended.
    LogCapture log;
    m.editPart(0, [](Vertices&, Normals&, Colours&, Uvs&, Indices& t, Mesh::Part& part) {
        t[5] = 4 * kQuads + 7;
        part.index(5);
    });
    img = draw();
    EXPECT_TRUE(log.contains("is past the 80 vertices"));
    EXPECT_LT(middleOf(img, 4).g, 40) << "nothing drawn";
    m.editPart(0, [](Vertices&, Normals&, Colours&, Uvs&, Indices& t, Mesh::Part& part) {
        t[5] = 3;
        part.index(5);
    });
    img = drawAndCompare("mended");
    EXPECT_GT(middleOf(img, 4).g, 200);
}

}  // namespace
}  // namespace sky
