// The ground under a body's wheels: what the kept triangles and the one broadphase query per
// body answer must be what Bullet's ray test of the whole world answers, ray for ray.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTestRig.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/WheelGroundQuery.h"

namespace sky::test {

namespace {

using Ray = WheelGroundQuery::Ray;
using Hit = WheelGroundQuery::Hit;

// Four suspension rays of a car-sized body at `at`, facing `heading` degrees, 0.6 m long.
std::vector<Ray> wheelRays(const Vec3& at, float heading) {
    std::vector<Ray> rays;
    const float c = std::cos(heading * 3.14159265f / 180.0f);
    const float s = std::sin(heading * 3.14159265f / 180.0f);
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0 ? -0.8f : 0.8f), z = (i < 2 ? 1.3f : -1.3f);
        const btVector3 mount(at.x + c * x + s * z, at.y + 0.45f, at.z - s * x + c * z);
        rays.push_back({mount, mount - btVector3(0, 0.6f, 0)});
    }
    return rays;
}

// Compares every ray's answer with the whole-world ray test; returns how many differed.
int compare(WheelGroundQuery& q, PhysicsWorld& world, const btCollisionObject* self,
            const std::vector<Ray>& rays, const btVector3& motion, const std::string& where) {
    std::vector<Hit> hits(rays.size());
    q.cast(world.bulletWorld(), world.staticVersion(), self, motion, rays, hits);
    int differ = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const Hit full = WheelGroundQuery::castThroughWorld(world.bulletWorld(), self, rays[i]);
        const Hit& h = hits[i];
        auto equal = [](const btVector3& a, const btVector3& b) {
            return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
        };
        const bool same = h.object == full.object && h.child == full.child &&
                          h.fraction == full.fraction && equal(h.normal, full.normal) &&
                          equal(h.point, full.point);
        if (!same && differ++ < 3)
            ADD_FAILURE() << where << " ray " << i << ": fraction " << h.fraction << " vs "
                          << full.fraction << ", normal " << h.normal.x() << " " << h.normal.y()
                          << " " << h.normal.z() << " vs " << full.normal.x() << " "
                          << full.normal.y() << " " << full.normal.z() << ", point " << h.point.x()
                          << " " << h.point.y() << " " << h.point.z() << " vs " << full.point.x()
                          << " " << full.point.y() << " " << full.point.z() << ", child " << h.child
                          << " vs " << full.child << ", same object " << (h.object == full.object);
    }
    return differ;
}

}  // namespace

// A body driven over every kind of ground the course has (mesh triangles, their edges and
// corners, the ramp, the patches, the terrain mound, a loose box and another body's roof),
// its rays compared with the whole-world test at every step.
TEST(WheelGroundQuery, AnswersAsTheWholeWorldRayTestOverTheCourse) {
    TestCourseOptions options;
    options.groundTriangles = 20000;
    CourseRig rig(options);
    const TestCourse& c = rig.course;
    // Something dynamic under the path, and the probing body itself, whose rays start
    // inside it and must not see it.
    rig.body(Vec3(0.0f, 0.0f, 60.0f));
    GameObject& crate = rig.engine->createObject("Crate");
    crate.transform().setPosition(Vec3(-30.0f, 0.5f, 20.0f));
    crate.addComponent<Rigidbody>().setMass(50.0f);
    crate.addComponent<BoxCollider>().setSize(Vec3(1.0f));
    GameObject& self = rig.engine->createObject("Probe");
    self.transform().setPosition(Vec3(0.0f, 50.0f, 0.0f));
    auto& selfBody = self.addComponent<Rigidbody>();
    selfBody.setUseGravity(false);
    self.addComponent<BoxCollider>().setSize(Vec3(1.8f, 0.7f, 4.2f));
    rig.steps(2);
    const btCollisionObject* selfObject = selfBody.bulletBody();

    struct Leg {
        const char* name;
        Vec3 from, to;
        float heading;
    };
    // Grid lines of the ground run every 6 m in x and 12 m in z from (-300, -200).
    const Leg legs[] = {
        {"along a grid line", Vec3(-0.8f, 0, 100.0f), Vec3(-0.8f, 0, 160.0f), 0.0f},
        {"over the ramp", c.rampApproach, c.rampLip + Vec3(0, 0, 20.0f), 0.0f},
        {"across the patches", Vec3(-45.0f, 0, 40.0f), Vec3(40.0f, 0, 40.0f), 90.0f},
        {"over the mound", c.terrainCenter - Vec3(40.0f, 0, 3.0f),
         c.terrainCenter + Vec3(40.0f, 0, 5.0f), 80.0f},
        {"over the crate and the parked body", Vec3(-30.0f, 0, 10.0f), Vec3(0.0f, 0, 70.0f), 27.0f},
        {"diagonally over corners", Vec3(-60.0f, 0, 200.0f), Vec3(60.0f, 0, 320.0f), 45.0f},
    };
    WheelGroundQuery q;
    int differ = 0, steps = 0;
    for (const Leg& leg : legs) {
        const Vec3 span = leg.to - leg.from;
        const int n = static_cast<int>(glm::length(span) / 0.37f);
        Vec3 last = leg.from;
        for (int i = 0; i <= n; ++i) {
            const Vec3 at = leg.from + span * (static_cast<float>(i) / static_cast<float>(n));
            // The probe body rides along, so every ray starts inside it.
            self.transform().setPosition(at + Vec3(0, 0.6f, 0));
            rig.world.step(rig.dt());
            const Vec3 m = at - last;
            differ += compare(q, rig.world, selfObject, wheelRays(at, leg.heading + 3.0f * i),
                              btVector3(m.x, m.y, m.z), leg.name);
            last = at;
            ++steps;
        }
    }
    EXPECT_EQ(differ, 0);
    // The triangles around the body are gathered again only now and then.
    EXPECT_LT(q.gathers(), static_cast<std::uint64_t>(steps) / 4) << steps << " steps";
}

// Moving the ground mesh, or taking it out of the world, starts the kept triangles again.
TEST(WheelGroundQuery, AMovedOrRemovedGroundIsNotAnsweredFromWhatWasKept) {
    TestCourseOptions options;
    options.groundTriangles = 2000;
    CourseRig rig(options);
    rig.steps(1);
    WheelGroundQuery q;
    const Vec3 at(10.0f, 0.0f, 300.0f);
    const std::vector<Ray> rays = wheelRays(at, 0.0f);
    EXPECT_EQ(compare(q, rig.world, nullptr, rays, btVector3(0, 0, 0), "before"), 0);

    rig.course.ground->transform().setPosition(Vec3(0.0f, 0.2f, 400.0f));
    rig.steps(1);
    EXPECT_EQ(compare(q, rig.world, nullptr, rays, btVector3(0, 0, 0), "raised"), 0);
    std::vector<Hit> hits(rays.size());
    q.cast(rig.world.bulletWorld(), rig.world.staticVersion(), nullptr, btVector3(0, 0, 0), rays,
           hits);
    ASSERT_NE(hits[0].object, nullptr);
    EXPECT_NEAR(hits[0].point.y(), 0.2f, 1e-5f);

    rig.course.ground->setActive(false);
    rig.steps(1);
    EXPECT_EQ(compare(q, rig.world, nullptr, rays, btVector3(0, 0, 0), "removed"), 0);
    q.cast(rig.world.bulletWorld(), rig.world.staticVersion(), nullptr, btVector3(0, 0, 0), rays,
           hits);
    EXPECT_EQ(hits[0].object, nullptr);
}

}  // namespace sky::test
