// The car's cameras on the shared test course: what the start-up makes, where each kind of
// camera is and looks after a few seconds of a steady drive, the chase and the orbit pulled
// in by a wall, the orbit that returns to its chase, the camera command, the impact shake,
// and how steadily the chase follows the car at common display rates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CameraFixture.h"
#include "platform/audio/AudioDistortionFilter.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioLowPassFilter.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "vehicle/presentation/VehicleCameraRig.h"

namespace sky::test {
namespace {

using Kind = CameraTypeClass::RotType;

constexpr float kRoof = 0.95f;  // the prefab body's top, m above the car's origin
const Vec3 kHead{-0.35f, 1.05f, -0.2f};

Transform& targetOf(const RavoVehicleController& car) {
    return car._cameras.cameraSettings.optionalTarget->transform();
}

Vec3 inCarFrame(const CarRig& rig, const Vec3& world) {
    return rig.car().transform().inverseTransformPoint(world);
}

// ---- start-up ---------------------------------------------------------------------------

TEST(CarCameras, TheCarComesWithFiveCamerasReadyAndOnlyTheChaseOn) {
    CarRig rig;
    ASSERT_TRUE(rig.built);
    const RavoVehicleController& car = rig.car();
    const auto& list = car._cameras.cameras;
    ASSERT_EQ(list.size(), 5u);
    struct Expect {
        const char* name;
        Kind kind;
        float near;
        bool muffled;
    };
    const Expect expect[] = {{"ChaseCamera", Kind::FollowPlayer, 0.5f, false},
                             {"FarChaseCamera", Kind::FollowPlayer, 0.5f, false},
                             {"CabCamera", Kind::ETS_StyleCamera, 0.03f, true},
                             {"OrbitCamera", Kind::OrbitalThatFollows, 0.5f, false},
                             {"HoodCamera", Kind::StraightStop, 0.03f, false}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(expect[i].name);
        GameObject* o = list[i]._camera.get();
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->name(), expect[i].name);
        EXPECT_EQ(list[i].rotationType, expect[i].kind);
        EXPECT_EQ(o->tag(), "MainCamera");
        EXPECT_FLOAT_EQ(o->getComponent<Camera>()->nearClipPlane, expect[i].near);
        EXPECT_NE(o->getComponent<AudioListener>(), nullptr);
        EXPECT_EQ(o->activeSelf(), i == 0);
        auto* lp = o->getComponent<AudioLowPassFilter>();
        auto* d = o->getComponent<AudioDistortionFilter>();
        EXPECT_EQ(lp != nullptr, expect[i].muffled);
        EXPECT_EQ(d != nullptr, expect[i].muffled);
        if (lp) {
            EXPECT_FLOAT_EQ(lp->cutoffFrequency(), 4000.0f);
            EXPECT_FLOAT_EQ(lp->lowpassResonanceQ(), 1.0f);
            EXPECT_FLOAT_EQ(d->distortionLevel(), 0.1f);
        }
    }
    EXPECT_EQ(car.indexCamera, 0);
    EXPECT_EQ(car.cameraTypeIndice, 0);
    EXPECT_EQ(Camera::current(rig.engine), list[0]._camera->getComponent<Camera>());
    EXPECT_EQ(Camera::current(rig.engine), VehicleCameraRig::currentCamera(car));

    // The chasing cameras got anchors on the car where they were mounted, the bonnet camera
    // a point one metre ahead of it; the watched chase went off on its own.
    for (int i : {0, 1, 3}) {
        GameObject* anchor = car.startPositionCameras[static_cast<std::size_t>(i)].get();
        ASSERT_NE(anchor, nullptr) << i;
        EXPECT_EQ(anchor->name(), "positionCameraFollow" + std::to_string(i));
        EXPECT_EQ(anchor->transform().parent(), &car.transform());
        EXPECT_NEAR(car.distanceFollowCam[static_cast<std::size_t>(i)],
                    glm::length(anchor->transform().position() - targetOf(car).position()), 1e-3f);
    }
    EXPECT_EQ(list[0]._camera->transform().parent(), nullptr);
    EXPECT_EQ(list[1]._camera->transform().parent(), &car.transform());
    GameObject* point = car.objStraightStopCameras[4].get();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->name(), "positionCameraStop4");
    const Transform& hood = list[4]._camera->transform();
    EXPECT_NEAR(glm::length(point->transform().position() - hood.transformPoint(Vec3(0, 0, 1))),
                0.0f, 1e-4f);
}

TEST(CarCameras, AnEmptySlotGetsAnOrbitalCameraAndAMissingTargetIsMade) {
    LogCapture log;
    DriveSceneOptions o;
    o.tune = [](RavoVehicleController& car) {
        mountCameras(car, {{Kind::FollowPlayer, Vec3(0, 2.5f, -6.5f)}});
        car._cameras.cameras.push_back({});  // no camera, default kind
        car._cameras.cameraSettings.optionalTarget.reset();
    };
    CarRig rig(o);
    const RavoVehicleController& car = rig.car();
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             "No camera was associated with variable '_cameras.cameras [1]', "
                             "therefore an orbital camera will be automatically created in its "
                             "place."));
    const CameraTypeClass& made = car._cameras.cameras[1];
    ASSERT_TRUE(made._camera);
    EXPECT_EQ(made._camera->name(), "OrbitalCamera1");
    EXPECT_EQ(made.rotationType, Kind::Orbital);
    EXPECT_EQ(made._camera->transform().parent(), &car.transform());
    EXPECT_NE(made._camera->getComponent<Camera>(), nullptr);
    EXPECT_NE(made._camera->getComponent<AudioListener>(), nullptr);
    EXPECT_FALSE(made._camera->activeSelf());
    const GameObject& target = *car._cameras.cameraSettings.optionalTarget.get();
    EXPECT_EQ(target.name(), "targetCameras");
    EXPECT_EQ(target.transform().parent(), &car.transform());
    EXPECT_EQ(target.transform().localPosition(), Vec3(0, 2, 0));
    // Switched to, it orbits: from the car's floor it looked straight up at the target, so
    // it takes the steepest orbit there is, 85 degrees, at the shortest distance.
    rig.car().nextCamera();
    rig.frames(100);
    EXPECT_EQ(rig.car().cameraTypeIndice, 1);
    const Transform& cam = made._camera->transform();
    EXPECT_NEAR(rig.car().distanceOrbitCamera[1], 5.0f, 1e-3f);
    EXPECT_NEAR(glm::length(cam.position() - target.transform().position()), 5.0f, 0.05f);
    EXPECT_NEAR(cam.eulerAngles().x, 85.0f, 0.5f);
}

TEST(CarCameras, ClampAngleWrapsOnceEachWayThenClamps) {
    struct Case {
        float angle, min, max, expect;
    };
    for (const Case& c : {Case{-400, -90, 90, -40}, Case{800, 0, 85, 85}, Case{350, 0, 85, 85},
                          Case{-30, -60, 60, -30}, Case{370, -180, 80, 10}}) {
        EXPECT_FLOAT_EQ(RavoVehicleController::ClampAngle(c.angle, c.min, c.max), c.expect)
            << c.angle << " in " << c.min << " … " << c.max;
    }
}

// ---- each kind after a steady drive -----------------------------------------------------

struct Look {
    float x = 0, y = 0, zoom = 0;
};

struct KindCase {
    const char* name;
    CameraMount mount;
    std::function<Look(int frame)> input;  // look input of each frame of the drive
    std::function<void(CarRig&, Transform& cam, const Vec3& mountedAt, const Quat& mountedTurn)>
        check;
};

constexpr float kCruiseKmh = 72.0f;
constexpr int kCruiseFrames = 150;  // 3 s of one physics step per frame

/// The lag of a camera that closes the fraction f = dt x rate of the way to a goal moving at
/// `speed` every frame of dt: it trails by speed x dt x (1 - f) / f once settled.
float trail(float speed, float rate) {
    const float f = CarRig::kStep * rate;
    return speed * CarRig::kStep * (1.0f - f) / f;
}

void expectChasing(CarRig& rig, const Transform& cam, const Vec3& spot, float rate) {
    const Vec3 forward = rig.car().transform().forward();
    const float lag = trail(rig.forwardSpeed(), rate);
    const Vec3 expected = spot - forward * lag;
    EXPECT_LT(glm::length(cam.position() - expected), 0.25f)
        << "trails by " << glm::dot(spot - cam.position(), forward) << " m, expected " << lag;
    EXPECT_EQ(cam.parent(), nullptr) << "a chasing camera goes its own way while watched";
}

std::vector<KindCase> kindCases() {
    const Vec3 head = kHead;
    return {
        {"LookAtThePlayer",
         {Kind::LookAtThePlayer, Vec3(6, 3, 330), 0, true},
         {},
         [](CarRig& rig, Transform& cam, const Vec3& at, const Quat&) {
             EXPECT_LT(glm::length(cam.position() - at), 1e-4f) << "it stays where it is";
             EXPECT_LT(aimError(cam, drawnPoint(rig, targetOf(rig.car()).position())), 0.2f);
         }},
        {"FirstPerson",
         {Kind::FirstPerson, head},
         [](int f) {
             return f < 60 ? Look{1, 1} : Look{};
         },
         [](CarRig&, Transform& cam, const Vec3& at, const Quat&) {
             // Ten degrees per unit of input, held to 65 to the right and 20 up.
             const Quat expect = AngleAxis(65, kWorldUp) * AngleAxis(20, Vec3(-1, 0, 0));
             EXPECT_LT(AngleBetween(cam.localRotation(), expect), 0.2f);
             EXPECT_LT(glm::length(cam.localPosition() - at), 1e-5f);
         }},
        {"FollowPlayer",
         {Kind::FollowPlayer, Vec3(0, kRoof + 1.5f, -6.6f)},
         {},
         [](CarRig& rig, Transform& cam, const Vec3&, const Quat&) {
             const RavoVehicleController& car = rig.car();
             const Vec3 spot = drawnPoint(rig, car.startPositionCameras[0]->transform().position());
             expectChasing(rig, cam, spot,
                           car._cameras.cameraSettings.followPlayerCamera.displacementSpeed);
             EXPECT_LT(aimError(cam, drawnPoint(rig, targetOf(car).position())), 0.2f);
         }},
        {"Orbital",
         {Kind::Orbital, Vec3(0, 3.2f, -8)},
         [](int f) {
             return f < 25 ? Look{0.5f, 0} : Look{};
         },
         [](CarRig& rig, Transform& cam, const Vec3&, const Quat&) {
             // 25 frames of half a unit at twice the sensibility (0.8): 20 degrees of yaw;
             // the pitch and the distance it started with.
             const Vec3 target = targetOf(rig.car()).position();
             const float distance = std::sqrt(2.0f * 2.0f + 8.0f * 8.0f);
             const Quat orbit =
                 QuatFromEuler(Vec3(glm::degrees(std::atan2(2.0f, 8.0f)), 20.0f, 0.0f));
             EXPECT_NEAR(rig.car().distanceOrbitCamera[0], distance, 0.02f);
             EXPECT_LT(glm::length(cam.position() - (target + orbit * Vec3(0, 0, -distance))),
                       0.05f);
             EXPECT_LT(AngleBetween(cam.rotation(), orbit), 0.3f);
             EXPECT_LT(aimError(cam, target), 0.3f);
         }},
        {"Stop",
         {Kind::Stop, Vec3(0.5f, 1.5f, 1.0f), 10},
         [](int f) {
             return f < 60 ? Look{1, 1, 1} : Look{};
         },
         [](CarRig&, Transform& cam, const Vec3& at, const Quat& turn) {
             EXPECT_LT(glm::length(cam.localPosition() - at), 1e-5f);
             EXPECT_LT(AngleBetween(cam.localRotation(), turn), 1e-3f);
         }},
        {"StraightStop",
         {Kind::StraightStop, Vec3(0, 1.05f, 1.0f)},
         {},
         [](CarRig& rig, Transform& cam, const Vec3& at, const Quat& turn) {
             EXPECT_LT(glm::length(cam.localPosition() - at), 1e-5f);
             EXPECT_LT(AngleBetween(cam.localRotation(), turn), 0.05f);
             EXPECT_LT(aimError(cam, rig.car().objStraightStopCameras[0]->transform().position()),
                       0.05f);
         }},
        {"OrbitalThatFollows",
         {Kind::OrbitalThatFollows, Vec3(4, 2.15f, -5.6f)},
         [](int f) {
             return f < 60 ? Look{-1, -1, -1} : Look{};
         },  // pulls the other way
         [](CarRig& rig, Transform& cam, const Vec3& at, const Quat&) {
             // Riding on the car it keeps to its anchor, where it was mounted.
             EXPECT_FALSE(rig.car().orbitalOn);
             EXPECT_LT(glm::length(cam.localPosition() - at), 2e-3f);
             EXPECT_LT(aimError(cam, targetOf(rig.car()).position()), 0.2f);
         }},
        {"ETS_StyleCamera",
         {Kind::ETS_StyleCamera, head, 0, false, true},
         [](int f) {
             return f < 30 ? Look{-1, 0} : Look{};
         },
         [](CarRig& rig, Transform& cam, const Vec3& at, const Quat&) {
             // Looking as far left as it goes, 180 degrees: the head is out of the window
             // by the whole shift, and the world is heard unmuffled.
             EXPECT_LT(glm::length(cam.localPosition() - (at + Vec3(-2, 0, 0))), 1e-3f);
             EXPECT_LT(AngleBetween(cam.localRotation(), AngleAxis(180, kWorldUp)), 0.2f);
             EXPECT_FALSE(cam.gameObject().getComponent<AudioLowPassFilter>()->enabled());
             EXPECT_FALSE(cam.gameObject().getComponent<AudioDistortionFilter>()->enabled());
             EXPECT_FALSE(rig.car().changeDistance);
         }},
        {"FixedCamera",
         {Kind::FixedCamera, Vec3(8, 2, 262), -30, true},
         {},
         [](CarRig& rig, Transform& cam, const Vec3& at, const Quat& turn) {
             // Height held (frozen by default); across and along it keeps its start offset
             // from the target, trailing as a camera closing a tenth of the way each step.
             const RavoVehicleController& car = rig.car();
             const Vec3 target = drawnPoint(rig, targetOf(car).position());
             Vec3 goal = target + car.startOffsetCameras[0];
             goal.y = at.y;
             expectChasing(rig, cam, goal, car._cameras.cameraSettings.fixedCamera.moveSpeed);
             EXPECT_FLOAT_EQ(cam.position().y, at.y);
             EXPECT_LT(AngleBetween(cam.rotation(), turn), 1e-3f) << "the rotation it started with";
         }},
    };
}

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

class CameraKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(CameraKindTest, WhereItIsAndWhereItLooksAfterThreeSecondsOfASteadyDrive) {
    const KindCase& c = GetParam();
    CarRig rig(onTheStraight([&](RavoVehicleController& car) { mountCameras(car, {c.mount}); }));
    ASSERT_TRUE(rig.built);
    Transform& cam = cameraTransform(rig.car(), 0);
    const Vec3 mountedAt = c.mount.worldPlaced ? cam.position() : cam.localPosition();
    const Quat mountedTurn = c.mount.worldPlaced ? cam.rotation() : cam.localRotation();
    rig.launch(kCruiseKmh);
    RavoVehicleController& car = rig.car();
    cruise(rig, kCruiseKmh, kCruiseFrames, CarRig::kStep, [&](int f) {
        const Look look = c.input ? c.input(f) : Look{};
        car.mouseXInput = look.x;
        car.mouseYInput = look.y;
        car.mouseScrollWheelInput = look.zoom;
    });
    ASSERT_NEAR(rig.forwardSpeed() * 3.6f, kCruiseKmh, 3.0f) << "not a steady drive";
    ASSERT_LT(std::fabs(inCarFrame(rig, rig.position() + Vec3(0, 0, 1)).x), 0.02f)
        << "the car turned";
    c.check(rig, cam, mountedAt, mountedTurn);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CameraKindTest, ::testing::ValuesIn(kindCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CarCameras, InSlowMotionTheHeadLookTurnsAsFastPerFrameAsAtFullSpeed) {
    // The same frame of real time at full and at half speed: the head turns the same share
    // of the way, a fifth of its 10 degrees, as the player's hand moves at the same pace.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        CarRig rig([] {
            DriveSceneOptions o;
            o.tune = [](RavoVehicleController& car) {
                mountCameras(car, {{Kind::FirstPerson, kHead}});
            };
            return o;
        }());
        ASSERT_TRUE(rig.built);
        rig.engine.setTimeScale(scale);
        rig.car().mouseXInput = 1.0f;
        rig.frames(1);
        const Transform& cam = cameraTransform(rig.car(), 0);
        EXPECT_NEAR(AngleBetween(cam.localRotation(), Quat(1, 0, 0, 0)), 2.0f, 0.05f);
    }
}

// ---- walls --------------------------------------------------------------------------------

/// The car `gap` metres before the course's wall, its back to it: the chase cameras' places
/// are beyond the wall.
DriveSceneOptions backToTheWall(float gap, std::function<void(RavoVehicleController&)> tune = {}) {
    DriveSceneOptions o;
    o.place = [gap](const TestCourse& c, Vec3& p, float& heading) {
        p = c.wallCenter - Vec3(0, c.wallCenter.y, gap);
        heading = 180.0f;
    };
    o.tune = std::move(tune);
    return o;
}

TEST(CarCameras, AWallBetweenTheCarAndTheChaseCameraPullsItInFrontOfTheWall) {
    CarRig rig(backToTheWall(3.0f));
    ASSERT_TRUE(rig.built);
    const RavoVehicleController& car = rig.car();
    rig.frames(100);
    const float wallFace = rig.scene.course.wallCenter.z;
    const Vec3 anchor = car.startPositionCameras[0]->transform().position();
    ASSERT_GT(anchor.z, wallFace + 1.0f) << "the chase's place is beyond the wall";
    const Transform& cam = cameraTransform(car, 0);
    // On the wall's near face, on the line from the target to where it would be.
    EXPECT_NEAR(cam.position().z, wallFace, 0.01f);
    const Vec3 target = targetOf(car).position();
    const Vec3 line = glm::normalize(anchor - target);
    EXPECT_LT(glm::length(glm::cross(cam.position() - target, line)), 0.01f);
    EXPECT_LT(aimError(cam, target), 0.2f);

    // The far chase is pulled in to the same wall once it is the one watched.
    rig.car().nextCamera();
    rig.frames(100);
    EXPECT_NEAR(cameraTransform(car, 1).position().z, wallFace, 0.01f);

    // Without the wall both go back to their places.
    rig.scene.course.wall->setActive(false);
    rig.frames(100);
    EXPECT_LT(glm::length(cameraTransform(car, 1).position() -
                          car.startPositionCameras[1]->transform().position()),
              0.01f);
}

TEST(CarCameras, AWallPullsTheOrbitInAndItStaysInUntilZoomedOut) {
    struct Case {
        float gap;           // m from the car's origin to the wall
        bool staysPulledIn;  // the pulled-in distance is one the orbit may keep
    };
    // 7 m: pulled in from 12 m to about 7, a distance the orbit keeps once the wall has gone.
    // 3 m: under the 5 m the orbit comes to on its own, so it goes back out to 5 then.
    for (const Case& c : {Case{7.0f, true}, Case{3.0f, false}}) {
        SCOPED_TRACE("the wall " + std::to_string(c.gap) + " m behind");
        CarRig rig(backToTheWall(c.gap, [](RavoVehicleController& car) {
            mountCameras(car, {{Kind::Orbital, Vec3(0, 3.0f, -12.0f)}});
        }));
        ASSERT_TRUE(rig.built);
        RavoVehicleController& car = rig.car();
        const Vec3 target = targetOf(car).position();
        const Transform& cam = cameraTransform(car, 0);
        const Vec3 away = glm::normalize(cam.position() - target);
        const float wall = (rig.scene.course.wallCenter.z - target.z) / away.z;
        rig.frames(100);
        const float minimum = car._cameras.cameraSettings.orbitalCamera.minDistance;
        ASSERT_GT(wall, minimum * 0.5f) << "no nearer than half the shortest orbit";
        EXPECT_NEAR(car.distanceOrbitCamera[0], wall, 0.05f);
        EXPECT_NEAR(glm::length(cam.position() - target), wall, 0.05f);

        rig.scene.course.wall->setActive(false);
        rig.frames(100);
        const float kept = c.staysPulledIn ? wall : minimum;
        EXPECT_NEAR(glm::length(cam.position() - target), kept, 0.05f)
            << "no spring back without the zoom";
        car.mouseScrollWheelInput = -0.01f;  // zoom out: 0.5 m a frame
        rig.frames(10);
        car.mouseScrollWheelInput = 0.0f;
        rig.frames(100);
        EXPECT_NEAR(car.distanceOrbitCamera[0], kept + 5.0f, 0.05f);
        EXPECT_NEAR(glm::length(cam.position() - target), kept + 5.0f, 0.05f);
    }
}

// ---- the orbit that falls back to its chase -----------------------------------------------

TEST(CarCameras, TheOrbitReturnsToItsChaseThreeSecondsAfterTheLastPush) {
    CarRig rig;
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    for (int i = 0; i < 3; ++i) car.nextCamera();
    ASSERT_EQ(car._cameras.cameras[3].rotationType, Kind::OrbitalThatFollows);
    rig.frames(50);
    Transform& cam = cameraTransform(car, 3);
    const Vec3 home = cam.localPosition();
    const float yawAtHome = cam.eulerAngles().y;

    // A pull the other way never wakes the orbit.
    car.mouseXInput = -1.0f;
    car.mouseScrollWheelInput = -1.0f;
    rig.frames(50);
    EXPECT_FALSE(car.orbitalOn);
    EXPECT_LT(glm::length(cam.localPosition() - home), 1e-3f);

    // Half a second of a push to the right swings it round: 40 degrees from the yaw it had.
    car.mouseScrollWheelInput = 0.0f;
    car.mouseXInput = 1.0f;
    rig.frames(25);
    car.mouseXInput = 0.0f;
    EXPECT_TRUE(car.orbitalOn);
    EXPECT_NEAR(DeltaAngle(yawAtHome, car.xOrbit[3]), 40.0f, 0.01f);
    rig.frames(100);
    EXPECT_NEAR(DeltaAngle(yawAtHome, cam.eulerAngles().y), 40.0f, 0.5f);
    const Vec3 away = cam.localPosition();
    EXPECT_GT(glm::length(away - home), 3.0f);

    // Still orbiting just before three seconds without a push...
    rig.frames(45);  // 2.9 s since the push ended
    EXPECT_TRUE(car.orbitalOn);
    EXPECT_LT(glm::length(cam.localPosition() - away), 1e-3f);
    // ...and chasing from its anchor again just after.
    rig.frames(7);
    EXPECT_FALSE(car.orbitalOn);
    rig.frames(100);
    EXPECT_LT(glm::length(cam.localPosition() - home), 0.01f);

    // The next push starts from where the camera is now, not from where the last orbit was.
    car.mouseYInput = 0.01f;
    rig.frames(1);
    car.mouseYInput = 0.0f;
    EXPECT_NEAR(DeltaAngle(yawAtHome, car.xOrbit[3]), 0.0f, 0.5f);
}

// ---- the camera command -----------------------------------------------------------------

TEST(CarCameras, TheCameraCommandStepsThroughTheListAndSetsEachOnesVolume) {
    CarRig rig;
    ASSERT_TRUE(rig.built);
    AudioSystem& audio = rig.engine.addSystem<AudioSystem>();
    RavoVehicleController& car = rig.car();
    const auto& list = car._cameras.cameras;
    const int inputClass[] = {0, 0, 2, 1, 0};
    int expect = 0;
    for (int press = 0; press < 7; ++press) {
        car.nextCamera();
        expect = (expect + 1) % 5;
        rig.frames(1);
        SCOPED_TRACE("press " + std::to_string(press + 1));
        EXPECT_EQ(car.indexCamera, expect);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(list[static_cast<std::size_t>(i)]._camera->activeSelf(), i == expect) << i;
        EXPECT_FLOAT_EQ(AudioListener::volume(), list[static_cast<std::size_t>(expect)].volume);
        EXPECT_EQ(car.cameraTypeIndice, inputClass[expect]);
        const Camera* shown = Camera::current(rig.engine);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(&shown->gameObject(), list[static_cast<std::size_t>(expect)]._camera.get());
        ASSERT_NE(audio.activeListener(), nullptr);
        EXPECT_EQ(&audio.activeListener()->gameObject(), &shown->gameObject()) << "heard there";
    }
    // The prefab's cameras differ in loudness, or the check above could not fail.
    EXPECT_NE(list[0].volume, list[1].volume);

    // Out of the car every camera is off; back in, the one last used is on again.
    car.ExitTheVehicle();
    for (const CameraTypeClass& c : list) EXPECT_FALSE(c._camera->activeSelf());
    car.EnterInVehicle(true);
    rig.frames(1);
    EXPECT_EQ(car.indexCamera, 2);
    EXPECT_TRUE(list[2]._camera->activeSelf());
    EXPECT_FLOAT_EQ(AudioListener::volume(), list[2].volume);
    AudioListener::setVolume(1.0f);
}

// ---- the impact shake ---------------------------------------------------------------------

TEST(CarCameras, AnImpactShakesTheCameraThreeTimesAndTheShakeDiesAway) {
    CarRig rig;
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    rig.frames(100);  // settled: the chase sits at its anchor
    const Transform& chase = cameraTransform(car, 0);
    const Transform& anchor = car.startPositionCameras[0]->transform();
    auto offset = [&] { return glm::length(chase.position() - anchor.position()); };
    ASSERT_LT(offset(), 1e-3f);

    // Frames of 1/60 s from here; a jolt lands every 0.033 s, three in all.
    const int routines = car.runningRoutines();
    car.shakeCamerasOnImpact();
    EXPECT_EQ(car.runningRoutines(), routines + 1);
    const float tremor = car._cameras.cameraSettings.impactTremor;
    float peak = 0.0f;
    std::vector<float> after;
    for (int f = 0; f < 90; ++f) {
        rig.engine.runFrame(1.0f / 60.0f);
        if (f < 8)
            peak = std::max(peak, offset());
        else
            after.push_back(offset());
    }
    EXPECT_GT(peak, tremor * 0.3f) << "shaken";
    EXPECT_LT(peak, tremor * std::sqrt(3.0f) * 3.0f) << "by at most the tremor per axis a jolt";
    for (std::size_t i = 1; i < after.size(); ++i)
        EXPECT_LE(after[i], after[i - 1] + 1e-4f) << "dies away without new jolts, frame " << i;
    EXPECT_LT(after.back(), 0.02f * peak) << "gone after a second and a half";
    EXPECT_EQ(car.runningRoutines(), routines);

    // The bonnet camera is put back where it was.
    for (int i = 0; i < 4; ++i) car.nextCamera();
    rig.frames(5);
    Transform& hood = cameraTransform(car, 4);
    const Vec3 mount = hood.localPosition();
    // It stands still on the car between jolts, so each jolt shows as a step of its own.
    int jolts = 0, restored = 0;
    Vec3 last = mount;
    auto look = [&] {
        const Vec3 now = hood.localPosition();
        if (glm::length(now - last) > 1e-6f) {
            if (glm::length(now - mount) < 1e-6f) {
                ++restored;
            } else {
                ++jolts;
                EXPECT_LT(glm::length(now - last), tremor * 0.5f * std::sqrt(3.0f) + 1e-5f)
                    << "half the tremor at most, jolt " << jolts;
                EXPECT_EQ(restored, 0) << "a jolt after it was put back";
            }
        }
        last = now;
    };
    car.shakeCamerasOnImpact();
    look();
    for (int f = 0; f < 12; ++f) {
        rig.engine.runFrame(1.0f / 60.0f);
        look();
    }
    EXPECT_EQ(jolts, 3);
    EXPECT_EQ(restored, 1) << "put back once, after the last jolt";
    EXPECT_LT(glm::length(hood.localPosition() - mount), 1e-6f);

    // No tremor, no shake.
    car._cameras.cameraSettings.impactTremor = 0.0f;
    const int before = car.runningRoutines();
    car.shakeCamerasOnImpact();
    EXPECT_EQ(car.runningRoutines(), before);
    rig.engine.runFrame(1.0f / 60.0f);
    EXPECT_LT(glm::length(hood.localPosition() - mount), 1e-6f);
}

// ---- smoothness -------------------------------------------------------------------------

/// Measures what is drawn: runs after the physics world has put the bodies at their drawn
/// poses, as a renderer would.
struct DrawProbe : EngineSystem {
    std::function<void()> onDraw;
    void onRender(Engine&) override {
        if (onDraw) onDraw();
    }
};

TEST(CarCameras, TheChasesKeepTheirDistanceFrameByFrameAtCommonDisplayRates) {
    for (float fps : {60.0f, 90.0f, 144.0f}) {
        for (int camera : {0, 1}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(fps)) + " fps, camera " +
                         std::to_string(camera));
            CarRig rig(onTheStraight());
            ASSERT_TRUE(rig.built);
            RavoVehicleController& car = rig.car();
            if (camera == 1) car.nextCamera();
            auto& probe = rig.engine.addSystem<DrawProbe>();
            const Transform& cam = cameraTransform(car, camera);
            rig.launch(150.0f);
            const float dt = 1.0f / fps;
            const int settle = static_cast<int>(3.0f * fps);
            const int measured = static_cast<int>(2.0f * fps);
            float last = -1.0f, worst = 0.0f, speedLow = 1e9f, speedHigh = 0.0f;
            probe.onDraw = [&] {
                const float d = glm::length(cam.position() - car.transform().position());
                if (last >= 0.0f) worst = std::max(worst, std::fabs(d - last));
                last = d;
            };
            cruise(rig, 150.0f, settle, dt);
            worst = 0.0f;
            last = -1.0f;
            cruise(rig, 150.0f, measured, dt, {}, [&](int) {
                const float v = rig.forwardSpeed() * 3.6f;
                speedLow = std::min(speedLow, v);
                speedHigh = std::max(speedHigh, v);
            });
            ASSERT_GT(speedLow, 145.0f) << "not a steady drive";
            ASSERT_LT(speedHigh, 155.0f) << "not a steady drive";
            EXPECT_LT(worst, 0.01f) << "the distance to the car jumped by " << worst << " m";
            std::printf(
                "%3.0f fps, camera %d: largest change of the distance between frames %.2f mm\n",
                fps, camera, worst * 1000.0f);
        }
    }
}

}  // namespace
}  // namespace sky::test
