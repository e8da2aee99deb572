// The glTF loader: a model written by the glTF library comes out in the game's axes with its
// node tree, sub-meshes and material properties; damaged files are refused with the file's
// name and the fault, whatever byte is damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/GltfModel.h"
#include "platform/render/GltfTestModel.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace sky {
namespace {

using test::GltfTestModel;

// Each in-memory test loads under the name "car.glb", and the error checks below rely on that
// prefix. The text form is loaded under the same name too, so the loader must tell the two forms
// apart by their bytes, not by the file's ending.
std::shared_ptr<GltfModel> load(const std::vector<std::uint8_t>& bytes, GltfReport& report,
                                const GltfLimits& limits = {}) {
    return LoadGltfMemory(bytes.data(), bytes.size(), "car.glb", &report, limits);
}

// Compares by the length of the difference, with an absolute tolerance of 1e-4. It is an EXPECT,
// so a mismatch is recorded and the checks after it still run.
void expectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_LT(glm::length(a - b), 1e-4f) << what << ": (" << a.x << ", " << a.y << ", " << a.z
                                         << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// The size checks are ASSERTs because the lines after them index into those arrays. A failed
// ASSERT leaves this function only: the calling test goes on with its next pass.
void checkModel(const GltfModel& m) {
    ASSERT_EQ(m.nodes.size(), 2u);
    ASSERT_EQ(m.roots, std::vector<int>{0});
    EXPECT_EQ(m.nodes[0].name, "Parent");
    EXPECT_EQ(m.nodes[0].children, std::vector<int>{1});
    EXPECT_EQ(m.nodes[1].mesh, 0);
    EXPECT_EQ(m.findNode("Child"), 1);
    EXPECT_EQ(m.findNode("Nobody"), -1);
    // Mirrored in X: the file's +Y quarter turn (+Z towards +X) is our -Y quarter turn.
    expectNear(m.nodes[0].position, Vec3(-1, 2, 3), "parent position");
    expectNear(m.nodes[0].rotation * kWorldForward, Vec3(-1, 0, 0), "parent's forward");
    // The mirroring shows up in positions and rotations; the scale must stay positive, not turn
    // into -2 on X.
    expectNear(m.nodes[0].scale, Vec3(2), "parent scale");
    // The file's matrix is stored by columns, so its last four numbers (1, 0, 0, 1) hold the
    // translation. Its +1 along X becomes -1 here, and the node must expose it as a position just
    // like a node written with separate translation, rotation and scale.
    expectNear(m.nodes[1].position, Vec3(-1, 0, 0), "child position from its matrix");

    ASSERT_EQ(m.meshes.size(), 1u);
    const Mesh& mesh = *m.meshes[0].mesh;
    ASSERT_EQ(mesh.subMeshCount(), 2);
    ASSERT_EQ(m.meshes[0].materials.size(), 2u);
    // Both primitives share one vertex array: the quad's 4 vertices come first, then the
    // triangle's 3. Index 4 in the checks below is therefore the triangle's first vertex.
    ASSERT_EQ(mesh.vertexCount(), 7);
    expectNear(mesh.vertices()[1], Vec3(-1, -1, 0), "quad corner mirrored");
    expectNear(mesh.normals()[1], Vec3(0, 0, 1), "quad normal");
    // Vertex 3 has uv (0, 0) in the file, where v runs down from the top; here v runs up, so it
    // becomes 1 - 0 = 1.
    EXPECT_EQ(mesh.uv()[3], Vec2(0, 1)) << "the picture's top row sits at v = 1";
    // The file's front face (towards +Z) is ours, wound clockwise as this game's fronts are.
    const auto& t = mesh.triangles(0);
    ASSERT_EQ(t.size(), 6u);
    // Mirroring X alone would turn the quad's first three corners into (1, -1), (-1, -1), (-1, 1),
    // whose cross product has z = -4. The loader must also reverse the order of each triangle's
    // corners to bring it back to +4.
    const Vec3 face = glm::cross(mesh.vertices()[t[1]] - mesh.vertices()[t[0]],
                                 mesh.vertices()[t[2]] - mesh.vertices()[t[0]]);
    EXPECT_GT(face.z, 0) << "winding";
    // The triangle had no normals: made from its face, pointing the same way.
    EXPECT_GT(mesh.normals()[4].z, 0.99f);
    // The file stores linear 0.214, which is 0.5 in sRGB, the form in which colours are kept here.
    EXPECT_NEAR(mesh.colors()[4].r, 0.5f, 0.01f) << "vertex colours as picked";
    // Only the triangle has COLOR_0, but the merged mesh has one colour array, so the quad's part
    // has to be filled in.
    EXPECT_EQ(mesh.colors()[0], Color(1.0f)) << "primitives without colours are white";
    // The triangle spans x 3 to 4 in the file and -4 to -3 here, so the largest x is the quad's 1.
    // Without the mirroring it would be 4.
    expectNear(mesh.bounds().max(), Vec3(1, 1, 0), "bounds");

    const Material& paint = *m.meshes[0].materials[0];
    EXPECT_EQ(paint.name, "Paint");
    EXPECT_EQ(paint.shader().name, "Standard");
    EXPECT_NEAR(paint.color().r, 0.5f, 0.01f) << "linear 0.214 is sRGB 0.5";
    EXPECT_NEAR(paint.color().g, 1.0f, 1e-4f);
    // Gloss is the opposite of the file's roughness: 1 - 0.4 = 0.6.
    EXPECT_NEAR(paint.getFloat("_Glossiness"), 0.6f, 1e-5f);
    EXPECT_NEAR(paint.getFloat("_Metallic"), 0.25f, 1e-5f);
    // This is the scale of the file's normal texture, carried over unchanged.
    EXPECT_NEAR(paint.getFloat("_NormFactor"), 0.5f, 1e-5f);
    // 0 and 1 are the same in linear and sRGB, so the emissive factor (1, 0, 0) keeps its values
    // through the conversion.
    EXPECT_NEAR(paint.getColor("_EmissionColor").r, 1.0f, 1e-3f);
    EXPECT_EQ(paint.getColor("_EmissionColor").g, 0.0f);
    ASSERT_TRUE(paint.mainTexture());
    // The file uses texture 0 in all five slots, so the slots must hold the very same texture
    // object, not equal copies.
    for (const char* p : {"_NormalMap", "_MetallicRoughnessMap", "_OcclusionMap", "_EmissionMap"})
        EXPECT_EQ(paint.getTexture(p), paint.mainTexture()) << p << ": one picture, decoded once";
    const Texture& tex = *paint.mainTexture();
    EXPECT_EQ(tex.width(), 2);
    // Row 0 of getPixel is the bottom of the picture, while a PNG starts with its top row, so the
    // loader has to flip the rows.
    EXPECT_EQ(tex.getPixel(0, 1), Color(1, 0, 0, 1)) << "the file's top-left pixel at the top";
    EXPECT_EQ(tex.getPixel(0, 0), Color(0, 0, 1, 1));
    EXPECT_EQ(tex.filterMode, FilterMode::Point);
    EXPECT_EQ(tex.wrapMode, WrapMode::Clamp);
    // The sampler's minifying filter is plain NEAREST, one that reads no mipmaps, so none are
    // asked for.
    EXPECT_FALSE(tex.mipmaps);

    const Material& glass = *m.meshes[0].materials[1];
    EXPECT_EQ(glass.shader().blend, BlendMode::AlphaBlend);
    EXPECT_EQ(glass.shader().cull, CullMode::Off) << "double-sided";
    // Alpha is not a light value and must skip the sRGB conversion, which would have turned 0.5
    // into about 0.74.
    EXPECT_FLOAT_EQ(glass.color().a, 0.5f);
}

TEST(GltfLoaderTest, BinaryAndTextFilesComeOutInOurAxesWithTheirMaterials) {
    GltfTestModel src;
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "glb" : "gltf with embedded buffers");
        GltfReport report;
        auto m = load(src.write(binary), report);
        ASSERT_TRUE(m) << report.error;
        // The message after << is evaluated only when the check fails, which means the list has an
        // entry, so front() is never called on an empty list.
        EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
        checkModel(*m);
    }
}

TEST(GltfLoaderTest, InstancesAreObjectTreesSharingMeshesAndMaterials) {
    GltfReport report;
    auto m = load(GltfTestModel().write(), report);
    ASSERT_TRUE(m) << report.error;
    Engine engine;
    GameObject& holder = engine.createObject("Holder");
    GameObject& a = m->instantiate(engine, &holder.transform(), "Model");
    GameObject& b = m->instantiate(engine, nullptr, "Again");
    EXPECT_EQ(a.transform().parent(), &holder.transform());
    // The path starts at "Parent", so instantiate puts an object of its own, named by the caller,
    // above the file's root nodes.
    Transform* child = a.transform().find("Parent/Child");
    // Worked out in the file's axes: the child's offset (1, 0, 0) is scaled to (2, 0, 0), turned
    // to (0, 0, -2) and moved by (1, 2, 3), giving (1, 2, 1).
    ASSERT_TRUE(child);
    // The file's child origin is at (1, 2, 1) in its own axes.
    expectNear(child->position(), Vec3(-1, 2, 1), "child's world position");
    auto* renderer = child->gameObject().getComponent<MeshRenderer>();
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->sharedMaterials().size(), 2u);
    Transform* other = b.transform().find("Parent/Child");
    ASSERT_TRUE(other);
    // Pointers are compared here: one instance is checked for its mesh and the other for its
    // materials, both against the model's own, so an instance that made copies would fail.
    EXPECT_EQ(other->gameObject().getComponent<MeshFilter>()->sharedMesh(), m->meshes[0].mesh);
    EXPECT_EQ(renderer->sharedMaterials()[0], m->meshes[0].materials[0]);
}

// One way to spoil a model. The change is made before the model is written, so the container and
// its JSON stay well formed and the fault lies in what the glTF says, or in the limits it is
// loaded with.
struct Damage {
    const char* name;
    std::function<void(GltfTestModel&, GltfLimits&)> apply;
    const char* expected;  ///< part of the error
};

TEST(GltfLoaderTest, DamagedModelsAreRefusedWithThePlaceOfTheFault) {
    // The return type has to be spelled out: without it the lambda would return a copy of the
    // primitive, and the damage would never reach the model.
    auto prim = [](GltfTestModel& t) -> tinygltf::Primitive& {
        return t.model.meshes[0].primitives[0];
    };
    const Damage cases[] = {
        {"missing accessor",
         [&](GltfTestModel& t, GltfLimits&) { prim(t).attributes["NORMAL"] = 99; },
         "mesh 0 \"Panels\", primitive 0, NORMAL: accessor 99 does not exist"},
        {"index out of range",
         [&](GltfTestModel& t, GltfLimits&) {
             const auto& view = t.model.bufferViews[static_cast<std::size_t>(
                 t.model.accessors[static_cast<std::size_t>(prim(t).indices)].bufferView)];
             // Indices are 16 bits wide, low byte first, so byte 2 is the low half of the second
             // index. It changes from 1 to 7, where 4 vertices allow 0 to 3.
             t.model.buffers[0].data[view.byteOffset + 2] = 7;
         },
         "index 1 is 7, out of range for its 4 vertices"},
        {"wrong component type",
         [&](GltfTestModel& t, GltfLimits&) {
             t.model.accessors[static_cast<std::size_t>(prim(t).attributes["POSITION"])]
                 .componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
         },
         "POSITION: accessor 0 has the wrong component type (UNSIGNED_SHORT)"},
        {"buffer too short",
         [&](GltfTestModel& t, GltfLimits&) {
             // 400 positions of 12 bytes need 4800 bytes, but the view holds 48.
             t.model.accessors[static_cast<std::size_t>(prim(t).attributes["POSITION"])].count =
                 400;
         },
         "is too short for its data"},
        {"view past its buffer",
         [&](GltfTestModel& t, GltfLimits&) { t.model.bufferViews[0].byteLength = 100000; },
         "runs past the end of its buffer"},
        {"too many vertices", [&](GltfTestModel&, GltfLimits& l) { l.maxVerticesPerMesh = 5; },
         "primitive 1 brings its mesh to more than 5 vertices"},
        {"attribute counts differ",
         [&](GltfTestModel& t, GltfLimits&) {
             // Three normals still fit inside their view, so only the comparison with the position
             // count can catch this.
             t.model.accessors[static_cast<std::size_t>(prim(t).attributes["NORMAL"])].count = 3;
         },
         "NORMAL has 3 elements for 4 positions"},
        {"broken triangles",
         [&](GltfTestModel& t, GltfLimits&) {
             // The view holds 6 indices, so 5 can be read; the fault is that 5 leaves 2 over after
             // one triangle.
             t.model.accessors[static_cast<std::size_t>(prim(t).indices)].count = 5;
         },
         "5 indices, which is not a whole number of triangles"},
        {"sparse accessor",
         [&](GltfTestModel& t, GltfLimits&) {
             auto& a = t.model.accessors[static_cast<std::size_t>(prim(t).attributes["NORMAL"])];
             // The sparse part points at a view that exists, so the refusal is for being sparse
             // and not for a bad reference.
             a.sparse.isSparse = true;
             a.sparse.count = 1;
             a.sparse.indices.bufferView = 0;
             a.sparse.indices.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
             a.sparse.indices.byteOffset = 0;
             a.sparse.values.bufferView = 0;
             a.sparse.values.byteOffset = 0;
         },
         "is sparse"},
        {"missing material", [&](GltfTestModel& t, GltfLimits&) { prim(t).material = 7; },
         "primitive 0 names material 7, which does not exist"},
        {"missing mesh", [](GltfTestModel& t, GltfLimits&) { t.model.nodes[1].mesh = 3; },
         "node 1 \"Child\" names mesh 3"},
        {"missing child", [](GltfTestModel& t, GltfLimits&) { t.model.nodes[0].children = {5}; },
         "node 0 \"Parent\" names child node 5"},
        {"loop of nodes", [](GltfTestModel& t, GltfLimits&) { t.model.nodes[1].children = {0}; },
         "node 0 \"Parent\" appears twice"},
        {"nodes nested too deep",
         [](GltfTestModel& t, GltfLimits&) {
             for (int i = 0; i < 70; ++i) {
                 tinygltf::Node n;
                 n.name = "Link" + std::to_string(i);
                 // The last node gets as its child the index that the push_back below is about to
                 // fill. With Parent and Child above them, the 70 links make a chain 72 deep.
                 t.model.nodes.back().children = {static_cast<int>(t.model.nodes.size())};
                 t.model.nodes.push_back(n);
             }
         },
         "nested more than 64 deep"},
        {"flattening matrix", [](GltfTestModel& t, GltfLimits&) { t.model.nodes[1].matrix[0] = 0; },
         "node 1 \"Child\" has a matrix that flattens it to nothing"},
        {"unknown required extension",
         [](GltfTestModel& t, GltfLimits&) {
             t.model.extensionsRequired = {"KHR_draco_mesh_compression"};
         },
         "needs the extension KHR_draco_mesh_compression"},
        {"picture outside its buffer",
         [](GltfTestModel& t, GltfLimits&) {
             // A view that leaves its buffer refuses the whole model, unlike a picture that merely
             // fails to decode, which costs a warning and its texture.
             t.model.bufferViews[static_cast<std::size_t>(t.model.images[0].bufferView)]
                 .byteLength = 1 << 20;
         },
         "image 0: buffer view"},
        {"too many nodes", [](GltfTestModel&, GltfLimits& l) { l.maxNodes = 1; }, "has 2 nodes"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        // A fresh model and fresh limits for each case, so that no damage carries over to the
        // next.
        GltfTestModel t;
        GltfLimits limits;
        d.apply(t, limits);
        GltfReport report;
        EXPECT_FALSE(load(t.write(), report, limits));
        // rfind with position 0 can match only at the start, so this checks that the error begins
        // with the file's name.
        EXPECT_EQ(report.error.rfind("car.glb: ", 0), 0u) << report.error;
        EXPECT_NE(report.error.find(d.expected), std::string::npos) << report.error;
    }
}

TEST(GltfLoaderTest, DamagedContainersAreRefusedWithTheReason) {
    const std::vector<std::uint8_t> good = GltfTestModel().write();
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> apply;
        const char* expected;
    };
    // Overwrites a 32-bit number, low byte first, as the binary container stores it. The offsets
    // used below are 4 for the version, 12 for the length of the JSON chunk, 16 for its type and
    // 20 for the first byte of the JSON.
    auto put = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "the file is empty"},
        {"a picture",
         [](auto& b) {
             b.assign({0x89, 'P', 'N', 'G', 0, 0});
         },
         "neither a binary glTF"},
        {"version 1", [&](auto& b) { put(b, 4, 1); }, "glTF version 1; the game reads version 2"},
        {"cut short", [](auto& b) { b.resize(b.size() - 9); }, "the file is cut short"},
        {"JSON chunk too long", [&](auto& b) { put(b, 12, 1u << 30); }, "the JSON chunk"},
        {"no JSON chunk", [&](auto& b) { put(b, 16, 0x12345678); },
         "the first chunk is not the JSON chunk"},
        {"bad JSON", [](auto& b) { b[20] = '['; }, "the JSON cannot be read"},
        {"too large", [](auto& b) { b.resize(70u << 20); }, "more than the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        c.apply(bytes);
        GltfReport report;
        EXPECT_FALSE(load(bytes, report));
        EXPECT_NE(report.error.find(c.expected), std::string::npos) << report.error;
    }
    // The file-based entry point names the path it was given in its error.
    GltfReport report;
    EXPECT_FALSE(LoadGltfFile("/no/such/car.glb", &report));
    EXPECT_NE(report.error.find("/no/such/car.glb: cannot open the file"), std::string::npos)
        << report.error;
}

TEST(GltfLoaderTest, EveryTruncationAndEveryFlippedByteEndsInAModelOrAnError) {
    const std::vector<std::uint8_t> good = GltfTestModel().write();
    ASSERT_GT(good.size(), 500u);
    // Every length from 0 to one byte short of the whole must be refused. ASSERT stops at the
    // first bad length, which the message names.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        GltfReport report;
        ASSERT_FALSE(load(cut, report)) << "cut at " << n;
        ASSERT_EQ(report.error.rfind("car.glb: ", 0), 0u) << "cut at " << n << ": " << report.error;
    }
    int refused = 0, loaded = 0;
    // Each byte is damaged twice: once in a single bit, which moves along with the position (byte
    // 10 has bit 2 flipped), and once in all eight.
    for (std::size_t i = 0; i < good.size(); ++i)
        for (std::uint8_t mask : {static_cast<std::uint8_t>(1u << (i % 8)), std::uint8_t{0xFF}}) {
            std::vector<std::uint8_t> bytes = good;
            bytes[i] ^= mask;
            GltfReport report;
            if (auto m = load(bytes, report)) {
                ++loaded;
                // Declared after the model, so the engine and the objects built in it are
                // destroyed before the model is released.
                Engine engine;  // whatever loads must also build
                m->instantiate(engine, nullptr, "Model");
            } else {
                ++refused;
                ASSERT_EQ(report.error.rfind("car.glb: ", 0), 0u)
                    << "byte " << i << ": " << report.error;
            }
        }
    // Both happen: flips in the header and JSON structure are refused, flips in vertex data
    // give a different but sound model.
    EXPECT_GT(refused, 100);
    // Without these floors the test would also pass if the loader refused, or accepted,
    // everything.
    EXPECT_GT(loaded, 100);
}

TEST(GltfLoaderTest, AnUnreadablePictureCostsOnlyItsTexture) {
    GltfTestModel t;
    const auto& view = t.model.bufferViews[static_cast<std::size_t>(t.model.images[0].bufferView)];
    // Byte 1 is the 'P' of the PNG signature. The view and its size stay valid, so only the
    // decoding of the picture can fail.
    t.model.buffers[0].data[view.byteOffset + 1] = 'X';  // no longer a PNG signature
    GltfReport report;
    auto m = load(t.write(), report);
    ASSERT_TRUE(m) << report.error;
    // Must come before warnings[0] is read below.
    ASSERT_FALSE(report.warnings.empty());
    EXPECT_NE(report.warnings[0].find("car.glb: image 0 \"checker\" cannot be used"),
              std::string::npos)
        << report.warnings[0];
    // The material itself is still there and usable; only its texture is null.
    EXPECT_FALSE(m->meshes[0].materials[0]->mainTexture());
    // Five slots of the material lead to this one image.
    EXPECT_EQ(report.warnings.size(), 1u) << "reported once for all the maps that share it";
}

}  // namespace
}  // namespace sky
