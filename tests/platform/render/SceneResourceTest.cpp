// Meshes, materials, their per-object copies, particle systems and 3D text: the parts the
// game edits at run time (skid marks, dents, paint, decal text, wheel smoke).
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/TextMesh.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

TEST(RenderMesh, EditedVerticesGetNewNormalsAndBounds) {
    // The plane reaches from -1 to 1 on x, and its two divisions a side put a vertex exactly at
    // the origin, which the search below relies on.
    auto plane = CreatePlaneMesh(Vec2(2.0f), 2);
    for (const Vec3& n : plane->normals()) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
    EXPECT_NEAR(plane->bounds().size().x, 2.0f, 1e-6f);
    // Lift the middle vertex into a tent: its neighbours tilt away from it.
    std::vector<Vec3> v = plane->vertices();
    std::size_t middle = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        if (glm::length(v[i]) < 1e-6f) middle = i;
    // This changes a copied list. The mesh sees nothing of it until setVertices hands the list
    // back.
    v[middle].y = 1;
    // The test asks only that the version differs after an edit, not that it rises by a certain
    // step.
    unsigned before = plane->version();
    plane->setVertices(v);
    EXPECT_NE(plane->version(), before);
    // Both are asked for after setVertices, since they are worked out from the new positions.
    // Reading them earlier would not test the edited shape.
    plane->recalculateNormals();
    plane->recalculateBounds();
    EXPECT_NEAR(plane->bounds().max().y, 1.0f, 1e-6f);
    EXPECT_NEAR(plane->normals()[middle].y, 1.0f, 1e-5f);  // symmetric: still straight up
    for (std::size_t i = 0; i < v.size(); ++i) {           // the neighbours on the axes lean away
        // From (-1, 0, 0) the tent climbs 1 over a distance of 1, so the normal of that slope
        // leans along (-1, 1, 0). At (0, 0, 1) the ground falls as z grows, so the lean there is
        // towards +z. Flat or differently tilted faces sharing the vertex weaken the lean, hence
        // the mild limit of 0.1.
        if (glm::distance(v[i], Vec3(-1, 0, 0)) < 1e-6f) {
            EXPECT_LT(plane->normals()[i].x, -0.1f);
        } else if (glm::distance(v[i], Vec3(0, 0, 1)) < 1e-6f) {
            EXPECT_GT(plane->normals()[i].z, 0.1f);
        }
    }
    // Every face of the cube points away from its centre.
    auto cube = CreateCubeMesh(Vec3(1, 2, 3));
    cube->recalculateNormals();  // shared corners would average; the cube has its own per face
    const auto& tri = cube->triangles(0);
    for (std::size_t i = 0; i < tri.size(); i += 3) {
        Vec3 a = cube->vertices()[tri[i]], b = cube->vertices()[tri[i + 1]],
             c = cube->vertices()[tri[i + 2]];
        // The cube is centred on the origin, so a triangle's own midpoint doubles as the outward
        // direction. A positive dot product means the winding agrees with it.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0) << i;
    }
    // Bounds of a turned, moved box hold all its corners.
    Mat4 m =
        glm::translate(Mat4(1.0f), Vec3(5, 0, 0)) * glm::mat4_cast(QuatFromEuler(Vec3(0, 45, 0)));
    Bounds wb = cube->bounds().transformed(m);
    // Each corner is drawn 0.01% towards the centre of the box before the check. A corner lying
    // exactly on a face could otherwise fail through float rounding alone.
    for (const Vec3& p : cube->vertices())
        EXPECT_TRUE(wb.contains(Vec3(m * Vec4(p, 1)) * 0.9999f + wb.center * 0.0001f));
    // Vertices no triangle uses point up rather than going NaN.
    Mesh loose("loose");
    // The fourth vertex, at (7, 7, 7), belongs to no triangle. It gathers no face normals, and
    // normalizing a zero sum would divide by zero.
    loose.setVertices({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(7)});
    // With this order the edges are +z and then +x, and cross(+z, +x) is +y, so vertex 0 must
    // point up.
    loose.setTriangles({0, 2, 1});
    loose.recalculateNormals();
    EXPECT_EQ(loose.normals()[3], kWorldUp);
    EXPECT_NEAR(loose.normals()[0].y, 1.0f, 1e-6f);
}

TEST(RenderMesh, BuiltInShapesFaceOutwardWithMatchingNormals) {
    // Front faces wind clockwise seen from outside, so cross(b - a, c - a) points out; a shape
    // wound the other way would vanish under back-face culling.
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        // A point behind every face of the shape. The closed shapes use their centre; the flat
        // ones have no inside, so they take a point one unit behind the surface.
        Vec3 inside;
    };
    const Case cases[] = {
        {"cube", CreateCubeMesh(Vec3(1, 2, 3)), Vec3(0)},
        {"sphere", CreateSphereMesh(0.5f, 12, 8), Vec3(0)},
        {"cylinder", CreateCylinderMesh(0.5f, 2.0f, 10), Vec3(0)},
        {"plane", CreatePlaneMesh(Vec2(4.0f), 3), Vec3(0, -1, 0)},
        {"quad", CreateQuadMesh(), Vec3(0, 0, 1)},  // faces -Z
    };
    for (const Case& c : cases) {
        const Mesh& m = *c.mesh;
        // These two checks are ASSERTs because the loop indexes vertices and normals straight from
        // the triangle list. A bad list must end the test here, not read past the end.
        ASSERT_TRUE(m.subMeshValid(0)) << c.name;
        ASSERT_EQ(m.normals().size(), m.vertices().size()) << c.name;
        const auto& tri = m.triangles(0);
        for (std::size_t i = 0; i < tri.size(); i += 3) {
            Vec3 a = m.vertices()[tri[i]], b = m.vertices()[tri[i + 1]],
                 d = m.vertices()[tri[i + 2]];
            Vec3 face = glm::cross(b - a, d - a);
            // Where two corners of a triangle meet at a pole it has no area. Its cross product is
            // about zero and could never pass the strict checks below.
            if (glm::length(face) < 1e-6f) continue;  // the slivers at a pole
            Vec3 centre = (a + b + d) / 3.0f;
            // For the quad, a midpoint at z = 0 minus the inside point at z = 1 gives -1, so its
            // face vector must have a negative z.
            EXPECT_GT(glm::dot(face, centre - c.inside), 0) << c.name << " triangle " << i / 3;
            // Corner normals on a round shape differ from the flat face normal, so their sum is
            // compared instead. Only its direction matters, so there is no need to divide by
            // three.
            Vec3 n = m.normals()[tri[i]] + m.normals()[tri[i + 1]] + m.normals()[tri[i + 2]];
            EXPECT_GT(glm::dot(face, n), 0) << c.name << " normals disagree at " << i / 3;
        }
        for (const Vec3& v : m.vertices()) EXPECT_TRUE(m.bounds().contains(v)) << c.name;
    }
}

TEST(RenderMesh, BadIndexListsAreKeptButNotDrawn) {
    LogCapture log;
    Mesh m("bad");
    m.setVertices({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)});
    // Two indices cannot make a triangle. The list is still stored, as the total at the end of the
    // test shows.
    m.setTriangles({0, 2});
    EXPECT_FALSE(m.subMeshValid(0));
    EXPECT_TRUE(log.contains(LogLevel::Error, "not whole triangles"));
    // These are two whole triangles, but index 3 needs a fourth vertex and there are only three so
    // far.
    m.setTriangles({0, 2, 1, 0, 1, 3}, 1);
    EXPECT_FALSE(m.subMeshValid(1));
    EXPECT_EQ(m.subMeshCount(), 2);
    // Validity follows the vertices the mesh has now. It is not settled once when the triangles
    // are set, so the same list becomes drawable.
    m.setVertices({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, 0, 1)});
    EXPECT_TRUE(m.subMeshValid(1)) << "a fourth vertex mends it";
    EXPECT_FALSE(m.subMeshValid(-1));
    EXPECT_FALSE(m.subMeshValid(5));
    // The rejected pair counts too: 2 indices from the first list and 6 from the second make 8.
    EXPECT_EQ(m.allTriangles().size(), 8u);
}

TEST(RenderMaterial, NamedPropertiesWithTheWellKnownOnesReady) {
    Material m;
    EXPECT_EQ(m.shader().name, "Standard");
    EXPECT_EQ(m.color(), Color(1.0f));
    EXPECT_FLOAT_EQ(m.getFloat("_Glossiness"), 0.5f);
    EXPECT_FLOAT_EQ(m.getFloat("_NormFactor"), 1.0f);
    EXPECT_FLOAT_EQ(m.getFloat("_Metallic"), 0.0f);
    // A property can exist while its texture is empty, so hasProperty and a null getTexture are
    // separate answers.
    EXPECT_TRUE(m.hasProperty("_NormalMap"));
    EXPECT_EQ(m.getTexture("_NormalMap"), nullptr);
    auto tex = std::make_shared<Texture>(2, 2);
    m.setTexture("_NormalMap", tex);
    m.setFloat("_NormFactor", 0.3f);
    m.setColor(Color(0.2f, 0.4f, 0.6f, 1));
    m.setFloat("_Wetness", 0.7f);  // a property of the game's own
    // known() must stay in step with the setters that go by name; the values set above through
    // strings are read back here as plain fields.
    EXPECT_EQ(m.known().normalMap, tex);
    EXPECT_FLOAT_EQ(m.known().normFactor, 0.3f);
    EXPECT_EQ(m.known().color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FLOAT_EQ(m.getFloat("_Wetness"), 0.7f);
    EXPECT_EQ(m.getColor("_Wetness"), Color(0.0f)) << "read as another type: nothing";
    EXPECT_FLOAT_EQ(m.getFloat("_Missing"), 0.0f);
    EXPECT_EQ(m.renderQueue(), RenderQueue::Geometry);
    // A queue is a plain number, so a material can be placed a little after a named queue.
    m.setRenderQueue(RenderQueue::Transparent + 10);
    EXPECT_EQ(m.renderQueue(), RenderQueue::Transparent + 10);

    // The capture has to exist before the next line, because the message is logged while the
    // material is being constructed.
    LogCapture log;
    Material odd("No/Such Shader");
    EXPECT_EQ(odd.shader().name, "Hidden/Error");
    EXPECT_TRUE(log.contains(LogLevel::Error, "No/Such Shader"));
    EXPECT_TRUE(odd.setShader("Unlit"));
}

TEST(RenderMesh, OwnCopiesNeverReachTheSharedOriginals) {
    Engine e;
    auto shared = CreateCubeMesh();
    auto paint = std::make_shared<Material>();
    GameObject& a = e.createObject("a");
    GameObject& b = e.createObject("b");
    for (GameObject* o : {&a, &b}) {
        o->addComponent<MeshFilter>(shared);
        o->addComponent<MeshRenderer>().setSharedMaterial(paint);
    }
    // mesh() hands out this object's own copy, made at the first call, while sharedMesh() returns
    // the common one. The pointer must stay the same on later calls, or edits made through it
    // would be lost.
    Mesh* own = a.getComponent<MeshFilter>()->mesh();
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(a.getComponent<MeshFilter>()->mesh(), own) << "one copy, made once";
    std::vector<Vec3> dented = own->vertices();
    // Halving a corner of the cube surely moves it, since no corner lies at the origin.
    dented[0] *= 0.5f;
    own->setVertices(dented);
    EXPECT_EQ(b.getComponent<MeshFilter>()->sharedMesh()->vertices()[0], shared->vertices()[0]);
    EXPECT_NE(shared->vertices()[0], own->vertices()[0]);

    // The renderer follows the same rule: material() makes a private copy, and sharedMaterial()
    // leaves the common one in place.
    Material* mine = a.getComponent<MeshRenderer>()->material();
    mine->setColor(Color(1, 0, 0, 1));
    EXPECT_EQ(paint->color(), Color(1.0f));
    EXPECT_EQ(b.getComponent<MeshRenderer>()->sharedMaterial(), paint);
    EXPECT_EQ(a.getComponent<MeshRenderer>()->material(), mine);
}

class RenderParticles : public ::testing::Test {
protected:
    // Outside a BuildScope the component is already awake when this returns, so settings made by
    // the caller arrive after it has started to play.
    ParticleSystem& system(const char* name, Transform* parent = nullptr) {
        GameObject& o = e.createObject(name, parent);
        auto& p = o.addComponent<ParticleSystem>();
        return p;
    }
    Engine e;
};

TEST_F(RenderParticles, EmitsAtItsRateWithItsStartValuesAndStops) {
    ParticleSystem& p = system("smoke");
    p.rateOverTime = 20;
    p.startSpeed = 3;
    p.startColor = Color(0.5f, 0.25f, 1, 1);
    // Longer than the 2 seconds run before the final wait, so until then a change in the count can
    // only come from emission.
    p.startLifetime = 10;
    p.randomSeed = 11;
    EXPECT_TRUE(p.isPlaying()) << "plays on awake";
    test::runSeconds(e, 1.0f);
    // 20 a second for 1 second gives 20; the slack of one covers how births fall on frame edges.
    EXPECT_NEAR(p.particleCount(), 20, 1);
    for (const Particle& q : p.particles()) {
        EXPECT_NEAR(glm::length(q.velocity), 3.0f, 1e-4f);
        EXPECT_EQ(q.color, Color(0.5f, 0.25f, 1, 1));
    }
    p.emissionEnabled = false;
    test::runSeconds(e, 0.5f);
    EXPECT_NEAR(p.particleCount(), 20, 1) << "emission off: none born, none yet dead";
    p.emissionEnabled = true;
    // No frame runs between switching emission on again and stopping, so nothing new is born here.
    // Stopping leaves the living particles alone.
    p.stop();
    EXPECT_FALSE(p.isEmitting());
    test::runSeconds(e, 0.5f);
    int left = p.particleCount();
    EXPECT_NEAR(left, 20, 1);
    // The youngest particle was born by second 1 and lives 10 seconds. This run ends at second 12,
    // when all of them are gone.
    test::runSeconds(e, 10.0f);
    EXPECT_EQ(p.particleCount(), 0) << "stopped systems fade out";
    // Stopped time stops particles too.
    p.play();
    // Half a second at this rate leaves about ten particles, so the frozen count is compared on a
    // system that has something to move.
    test::runSeconds(e, 0.5f);
    e.setTimeScale(0);
    int frozen = p.particleCount();
    test::runSeconds(e, 1.0f);
    EXPECT_EQ(p.particleCount(), frozen);
}

TEST_F(RenderParticles, CopiesOfATemplateAndChildrenFollowThePlayCalls) {
    // Declared outside the block because the systems wake when the scope closes and are used only
    // after that.
    ParticleSystem* tmpl;
    ParticleSystem* parentPtr;
    ParticleSystem* childPtr;
    {
        Engine::BuildScope scope(e);  // as a prefab is made: configured before waking
        tmpl = &system("template");
        // This has to be set before waking; afterwards the system would already be playing.
        tmpl->playOnAwake = false;
        tmpl->rateOverTime = 50;
        tmpl->maxParticles = 30;
        tmpl->startColor = Color(0, 1, 0, 1);
        parentPtr = &system("wheel smoke");
        parentPtr->copySettingsFrom(*tmpl);
        childPtr = &system("dust", &parentPtr->transform());
        childPtr->copySettingsFrom(*tmpl);
    }
    ParticleSystem& parent = *parentPtr;
    ParticleSystem& child = *childPtr;
    // Added after the copies were made: each system must keep its own particle list.
    tmpl->emit(5);
    EXPECT_EQ(parent.particleCount(), 0) << "settings are copied, particles are not";
    EXPECT_EQ(parent.rateOverTime, 50);
    EXPECT_FALSE(child.isPlaying()) << "play on awake was copied too";
    parent.play();
    EXPECT_TRUE(child.isPlaying());
    // Two seconds at 50 a second ask for 100 births, well over the limit of 30.
    test::runSeconds(e, 2.0f);
    EXPECT_EQ(parent.particleCount(), 30) << "capped at maxParticles";
    EXPECT_EQ(parent.particles()[0].color, Color(0, 1, 0, 1));
    parent.stop(false);
    EXPECT_TRUE(child.isPlaying()) << "only the system itself";
    // The parent is already stopped by now, yet the call must still reach the child.
    parent.stop();
    EXPECT_FALSE(child.isPlaying());
    parent.clear();
    EXPECT_EQ(child.particleCount(), 0);
}

TEST_F(RenderParticles, SameSeedSameSmoke) {
    auto positions = [](unsigned long long seed) {
        // Each call builds a fresh engine, so no clock or random state carries over. The positions
        // are copied out because the engine dies with the call.
        Engine eng;
        ParticleSystem* p;
        {
            Engine::BuildScope scope(eng);
            p = &eng.createObject("p").addComponent<ParticleSystem>();
            // The seed is set before the system wakes, so even the first particle draws from it.
            p->randomSeed = seed;
        }
        test::runFrames(eng, 30);
        std::vector<Vec3> out;
        for (const Particle& q : p->particles()) out.push_back(q.position);
        return out;
    };
    EXPECT_EQ(positions(5), positions(5));
    // This also guards the line above, since two empty lists would compare equal.
    EXPECT_NE(positions(5), positions(6));
}

TEST(RenderTextMesh, LaysOutFromItsAnchorAndRebuildsOnlyOnChange) {
    Engine e;
    GameObject& o = e.createObject("decal");
    auto& t = o.addComponent<TextMesh>();
    t.text = "RACER";
    t.anchor = TextAnchor::MiddleCenter;
    t.alignment = TextAlign::Center;
    const Mesh& m = t.mesh();
    // Four corners for each of the five letters.
    ASSERT_EQ(m.vertexCount(), 5 * 4);
    EXPECT_NEAR(m.bounds().center.x, 0.0f, 0.05f);
    EXPECT_NEAR(m.bounds().center.y, 0.0f, 0.1f);
    // Kept as a number, because later calls rebuild the mesh for the new settings.
    float width = m.bounds().size().x;
    EXPECT_GT(width, 2.5f);  // five capitals of a 1 m em
    EXPECT_LT(width, 5.0f);
    unsigned v = m.version();
    t.mesh();
    EXPECT_EQ(t.mesh().version(), v) << "nothing changed: no rebuild";
    // Writing a field does no work by itself; the next mesh() call notices the change and
    // rebuilds.
    t.characterSize = 0.5f;
    EXPECT_NEAR(t.mesh().bounds().size().x, width / 2, 0.05f);
    t.anchor = TextAnchor::LowerLeft;
    // The left edge now sits near x = 0. The slack allows for the small gap between a letter's
    // origin and its ink.
    EXPECT_NEAR(t.mesh().bounds().min().x, 0.0f, 0.1f);
    EXPECT_GT(t.mesh().bounds().min().y, -0.2f);
    t.text.clear();
    // Clearing the text must empty the mesh, not leave the last letters in it.
    EXPECT_EQ(t.mesh().vertexCount(), 0);
    EXPECT_EQ(t.material().shader().name, "Text");
    EXPECT_NE(t.material().mainTexture(), nullptr) << "the font's atlas";
}

}  // namespace
}  // namespace sky
