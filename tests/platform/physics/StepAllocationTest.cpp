// A physics step makes no heap allocation once its bodies are under way: neither the wheeled
// test bodies' step nor the driven car's (its physics-step rules and the world's step). Every
// allocation of this program is counted, Bullet's included, so it runs on its own.
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsTestRig.h"
#include "scene/DriveScene.h"
#include "vehicle/RavoVehicleController.h"

namespace {

std::atomic<long long> gAllocations{0};

void* countedBulletAlloc(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void bulletFree(void* p) {
    std::free(p);
}

// Bullet hands its allocations to these from the first one on.
const bool kBulletCounted = [] {
    btAlignedAllocSetCustom(countedBulletAlloc, bulletFree);
    return true;
}();

}  // namespace

// Taken from malloc and handed back to free, every form of new and delete alike (the
// sanitizers hold each allocation to its own kind of release); kept out of line so the
// compiler never pairs a malloc inside with a delete outside.
[[gnu::noinline]] void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return ::operator new(size);
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept {
    return ::operator new(size, t);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace sky::test {

namespace {

long long allocations() {
    return gAllocations.load(std::memory_order_relaxed);
}

// Counts the allocations between the start of each physics step (the first component's
// physics-step hook) and its end (a system after the world's).
struct StepStart : Component {
    long long* mark = nullptr;
    void onFixedUpdate() override { *mark = allocations(); }
};
struct StepEnd : EngineSystem {
    long long* mark = nullptr;
    long long total = 0;
    int steps = 0;
    void onPhysicsStep(Engine&, float) override {
        total += allocations() - *mark;
        ++steps;
    }
};

}  // namespace

TEST(StepAllocation, WheeledBodiesOnTheMeshCourseStepWithoutAllocating) {
    ASSERT_TRUE(kBulletCounted);
    {
        // The count sees what is made.
        const long long before = allocations();
        std::vector<int> made(1000, 7);
        EXPECT_EQ(allocations() - before, 1);
        EXPECT_EQ(made[999], 7);
    }
    TestCourseOptions options;
    options.groundTriangles = 20000;
    CourseRig rig(options);
    // Far enough apart never to touch while they turn.
    WheeledBody bodies[3] = {rig.body(rig.course.highSpeedStart),
                             rig.body(rig.course.highSpeedStart + Vec3(40, 0, 0)),
                             rig.body(rig.course.highSpeedStart + Vec3(80, 0, 0))};
    setSteer(bodies[0], 5.0f);
    setSteer(bodies[1], -3.0f);
    for (const WheeledBody& b : bodies) setMotor(b, 1500.0f);
    rig.seconds(2.0f);
    ASSERT_GT(glm::length(bodies[0].body->velocity()), 5.0f);
    const long long before = allocations();
    for (int s = 0; s < 200; ++s) {
        for (const WheeledBody& b : bodies) setBrake(b, s % 50 < 10 ? 2000.0f : 0.0f);
        rig.steps(1);
    }
    EXPECT_EQ(allocations() - before, 0);
}

// A body resting against another and on the ground hears of both contacts every step; once
// the notices' lists have their room, telling it allocates nothing either.
TEST(StepAllocation, SteadyContactsAreToldWithoutAllocating) {
    ASSERT_TRUE(kBulletCounted);
    struct Listener : Component {
        int stays = 0;
        void onCollisionStay(const Collision& c) override { stays += c.contacts.empty() ? 0 : 1; }
    };
    CourseRig rig;
    GameObject& crate = rig.engine->createObject("Crate");
    crate.transform().setPosition(Vec3(10.0f, 0.5f, -50.0f));
    crate.addComponent<Rigidbody>().setMass(100.0f);
    crate.addComponent<BoxCollider>().setSize(Vec3(1.0f));
    Listener& heard = crate.addComponent<Listener>();
    GameObject& leaning = rig.engine->createObject("Leaning");
    leaning.transform().setPosition(Vec3(11.0f, 0.5f, -50.0f));
    leaning.addComponent<Rigidbody>().setMass(100.0f);
    leaning.addComponent<BoxCollider>().setSize(Vec3(1.0f));
    auto push = [&](int steps) {
        for (int s = 0; s < steps; ++s) {
            crate.getComponent<Rigidbody>()->addForce(Vec3(200.0f, 0, 0));
            rig.steps(1);
        }
    };
    push(100);
    const long long before = allocations();
    const int staysBefore = heard.stays;
    push(100);
    EXPECT_GE(heard.stays - staysBefore, 100) << "it touches the ground and its neighbour";
    EXPECT_EQ(allocations() - before, 0);
}

TEST(StepAllocation, TheDrivenCarsPhysicsStepAllocatesNothing) {
    ASSERT_TRUE(kBulletCounted);
    Engine engine;
    engine.addSystem<PhysicsWorld>();
    long long mark = 0;
    StepEnd& end = engine.addSystem<StepEnd>();
    end.mark = &mark;
    // First of all components, so its hook opens every step.
    engine.createObject("StepStart").addComponent<StepStart>().mark = &mark;
    DriveSceneOptions o;
    o.courseOptions.groundTriangles = 20000;
    o.place = [](const TestCourse& c, Vec3& p, float& heading) {
        p = c.highSpeedStart;
        heading = 0.0f;
    };
    DriveScene scene;
    ASSERT_TRUE(buildDriveScene(engine, o, &scene));
    engine.runFrame(0.02f);
    RavoVehicleController& car = *scene.car;
    car.EnterInVehicle(true);
    car.theEngineIsRunning = true;
    auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            car.verticalInput = car.KMh < 60.0f ? 0.7f : 0.0f;
            car.horizontalInput = car.transform().forward().x > 0.0f ? -0.1f : 0.1f;
            engine.runFrame(0.02f);
        }
    };
    drive(200);
    ASSERT_GT(car.KMh, 30.0f);
    end.total = 0;
    end.steps = 0;
    drive(250);
    EXPECT_EQ(end.steps, 250);
    EXPECT_EQ(end.total, 0) << "in " << end.steps << " steps";
}

}  // namespace sky::test
