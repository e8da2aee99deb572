// What follows the simulation on the game's own car (its model's wheels, steering wheel and
// dashboard): wheel meshes on the physics wheels' poses through a slalom, the steering
// wheel, a suspension spring, the dashboard needles at known speeds and revs, the values the
// car writes into its gauge overlay and the level's HUD panel; the gear display on the
// dressed car, whose dashboard has one; and the dial overlay that shows the values.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/CarPrefab.h"
#include "platform/core/ComponentRegistry.h"
#include "platform/core/Fields.h"
#include "platform/physics/WheelCollider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"
#include "vehicle/CarRig.h"
#include "vehicle/presentation/GaugeValues.h"
#include "vehicle/presentation/Gauges.h"
#include "vehicle/presentation/KeltGaugesOriginal.h"
#include "vehicle/presentation/KeltSuspensionSpringMesh.h"
#include "vehicle/presentation/PresentationCar.h"

namespace sky {
namespace {

using test::CarRig;
using test::PresentationCar;

// Both inputs are normalised first, so quaternions that have drifted slightly off unit length
// still give a true angle. The result is never negative.
float degreesBetween(const Quat& a, const Quat& b) {
    // From the difference rotation's axis part: exact for small angles, where acos of the
    // dot product loses them to rounding.
    const Quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    // A quaternion and its negative are the same rotation, so the absolute value of w makes both
    // give the shorter turn, 0 to 180 degrees.
    return 2.0f * std::atan2(glm::length(Vec3(d.x, d.y, d.z)), std::fabs(d.w)) * kRad2Deg;
}

// The difference of two angles in degrees, folded into [-180, 180].
float angleGap(float a, float b) {
    // fmod keeps the sign of a - b, so d lies strictly between -360 and 360 and one fold is
    // enough. For 170 and -170 the difference is 340, which folds to -20.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

// Steers by a sine that advances 0.08 rad a frame, so a full left-right swing takes about 79
// frames and 150 frames cover nearly two. The worst error over all four wheels and every frame is
// kept, so one late or misplaced frame fails the test.
TEST(WheelMeshes, SitOnThePhysicsWheelsThroughASlalom) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made, [](const TestCourse& c, Vec3& p, float& h) {
        p = c.skidPadCenter;
        h = 0.0f;
    }));
    ASSERT_TRUE(rig.built);
    rig.launch(40.0f);
    float worst = 0, worstTurn = 0;
    for (int i = 0; i < 150; ++i) {
        rig.setInputs(0.4f, std::sin(static_cast<float>(i) * 0.08f));
        rig.frames(1);
        for (int w = 0; w < 4; ++w) {
            Vec3 p;
            Quat r;
            test::wheelPose(rig.car(), w, p, r);
            worst = std::max(worst, glm::distance(made.wheelMesh[w]->position(), p));
            worstTurn = std::max(worstTurn, degreesBetween(made.wheelMesh[w]->rotation(), r));
            // The recorded position must equal the physics pose exactly, while the mesh below is
            // allowed a small rounding error for going through its transform.
            ASSERT_EQ(rig.car().wheelRecord(w)->wheelWorldPosition, p);
        }
    }
    EXPECT_LT(worst, 0.001f);
    EXPECT_LT(worstTurn, 0.01f);
    // The front wheels were really steered and the car really rolled.
    EXPECT_GT(rig.car().KMh, 20.0f);
}

// Holds full steering, compares the wheel with the angle worked out from the car's own steering
// value, then lets go and expects it back at rest.
TEST(WheelMeshes, TheSteeringWheelTurnsWithTheSteering) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made));
    ASSERT_TRUE(rig.built);
    RavoVehicleController& car = rig.car();
    const float rest = car.volantStartRotation;
    // The column leans towards the driver: its tilt stays while the wheel turns about it.
    const Vec3 tilt = made.steeringWheel->transform().localEulerAngles();
    rig.drive(0.0f, 1.0f, 1.5f);
    // Without this guard a steering wheel that never moved would pass, because the expected turn
    // would be zero as well.
    ASSERT_GT(car.angleVolantIntern, 0.5f);
    // Full steering is three quarters of a turn: a value of 1 adds 270 degrees to the rest angle,
    // 0.5 adds 135. Only z changes, x and y keep the tilt read before the drive.
    const Quat expect =
        QuatFromEuler(Vec3(tilt.x, tilt.y, rest + car.angleVolantIntern * 0.75f * 360.0f));
    EXPECT_LT(degreesBetween(made.steeringWheel->transform().localRotation(), expect), 0.01f);
    rig.drive(0.0f, 0.0f, 1.5f);
    // The bound is looser than the 0.01 above, which leaves room for a small remainder of turn 1.5
    // s after the steering is released.
    EXPECT_LT(degreesBetween(made.steeringWheel->transform().localRotation(),
                             QuatFromEuler(Vec3(tilt.x, tilt.y, rest))),
              0.5f);
}

// Hangs a coil on the car, ties it to main wheel 0 and checks after a drive that it points at the
// wheel and that its z scale spans the distance.
TEST(WheelMeshes, ASpringStretchesFromItsMountToItsWheel) {
    PresentationCar made;
    KeltSuspensionSpringMesh* spring = nullptr;
    GameObject* coil = nullptr;
    // The callback fills spring and coil through captured references, so both pointers are usable
    // only once the rig has been built.
    CarRig rig(test::prefabCarScene(made, {}, [&](RavoVehicleController& c) {
        coil = &c.engine().createObject("Spring", &c.transform());
        coil->transform().setLocalPosition(Vec3(0.7f, 1.0f, 1.3f));
        coil->transform().setLocalScale(Vec3(0.3f, 0.3f, 1.0f));
        spring = &c.gameObject().addComponent<KeltSuspensionSpringMesh>();
        spring->_springMesh.reset(coil);
        spring->_wheelCollider.reset(c.mainWheel(0));
        spring->_springPointOffset = -0.1f;
        spring->setSizeAdjustment(0.001f);
    }));
    ASSERT_TRUE(rig.built);
    EXPECT_FLOAT_EQ(spring->_sizeAdjustment, 0.01f) << "raised to its least";
    // Written straight to the field after the limit was checked. With a factor of 1 the z scale
    // should equal the plain distance from mount to target, which the test compares below.
    spring->_sizeAdjustment = 1.0f;
    rig.drive(0.3f, 0.5f, 1.0f);
    rig.frames(1);
    Vec3 p;
    Quat r;
    test::wheelPose(rig.car(), 0, p, r);
    // The same point the spring aims for: the wheel centre moved by the offset of -0.1 along the
    // wheel's own right axis, so it follows the wheel as it steers and rolls.
    const Vec3 target = p + (r * kWorldRight) * -0.1f;
    const Transform& t = coil->transform();
    // A dot product of 0.9999 allows the coil to point about 0.8 degrees off the target.
    EXPECT_GT(glm::dot(t.forward(), glm::normalize(target - t.position())), 0.9999f);
    EXPECT_NEAR(t.localScale().z, glm::distance(t.position(), target), 1e-4f);
    // Only the length may change; the coil's thickness stays as it was set up.
    EXPECT_FLOAT_EQ(t.localScale().x, 0.3f);
}

// Gives each test a fresh car with its dashboard. The order of the members matters: the rig's
// initialiser passes `made` to the scene, so `made` must be constructed first.
class GaugesTest : public ::testing::Test {
protected:
    PresentationCar made;
    CarRig rig{test::prefabCarScene(made)};
    RavoVehicleController& car() { return rig.car(); }
    // Taking the rest pose off on the left leaves the turn in the needle's own tilted frame. The
    // result is folded to half a turn either way, so a sweep of -243 degrees reads as 117; compare
    // it through angleGap.
    float turned(const GameObject* needle, const Vec3& rest) const {
        // Signed turn about the needle's Z axis from its rest pose, in degrees.
        const Quat delta = glm::inverse(QuatFromEuler(rest)) * needle->transform().localRotation();
        const Vec3 e = EulerFromQuat(delta);
        return e.z > 180.0f ? e.z - 360.0f : e.z;
    }
};

// Writes known readings into the car and compares each needle with a hand-worked angle, covering
// empty, middle, full and beyond full scale.
TEST_F(GaugesTest, NeedlesPointAtKnownSpeedsRevsAndFuel) {
    ASSERT_TRUE(rig.built);
    ASSERT_NE(made.speedNeedle, nullptr);
    ASSERT_NE(made.rpmNeedle, nullptr);
    ASSERT_NE(made.fuelNeedle, nullptr);
    struct Row {
        float kmh, rpm, litres;
        // At 100 km/h the speed needle turns -(100 / 200) x 270 x 0.95 = -128.25. Fuel turns the
        // other way as the tank empties: 25 of 50 litres gives 0.5 x 135 = 67.5. The 300 km/h row
        // feeds in a factor of 1.5 and still expects the 200 km/h angle, so the needle must stop
        // at full scale.
        float speedAngle, rpmAngle, fuelAngle;  ///< degrees turned from rest
    };
    // Top speed 200 km/h, 7000 rpm, a 50 l tank; sweeps of 270 x 0.95, 270 x 0.9, 135 x 1.
    const std::vector<Row> rows = {
        {0.0f, 0.0f, 50.0f, 0.0f, 0.0f, 0.0f},
        {100.0f, 3500.0f, 25.0f, -128.25f, -121.5f, 67.5f},
        {50.0f, 7000.0f, 40.0f, -64.125f, -243.0f + 360.0f, 27.0f},
        {200.0f, 1750.0f, 0.0f, -256.5f + 360.0f, -60.75f, 135.0f},
        {300.0f, 0.0f, 50.0f, -256.5f + 360.0f, 0.0f, 0.0f},
    };
    car().theEngineIsRunning = true;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kmh);
        car().KMh = r.kmh;
        car()._vehicleSettings.vehicleRPMValue = r.rpm;
        car().currentFuelLiters = r.litres;
        // The smoothed readings settled on these values.
        car().speedFactorSpeedometerModel2 = r.kmh / 200.0f;
        car().rpmFactorSpeedometerModel2 = r.rpm / 7000.0f;
        // Called directly, with no frame run in between, so the simulation cannot replace the
        // values just written.
        car().SpeedometerAndOthers();
        EXPECT_NEAR(
            angleGap(turned(made.speedNeedle, car().speedPointerStartRotation), r.speedAngle), 0.0f,
            0.01f);
        EXPECT_NEAR(angleGap(turned(made.rpmNeedle, car().rpmPointerStartRotation), r.rpmAngle),
                    0.0f, 0.01f);
        EXPECT_NEAR(angleGap(turned(made.fuelNeedle, car().fuelPointerStartRotation), r.fuelAngle),
                    0.0f, 0.01f);
    }
}

TEST_F(GaugesTest, OnTheRoadTheNeedlesSettleOnTheCarsSpeed) {
    ASSERT_TRUE(rig.built);
    rig.launch(60.0f);
    ASSERT_TRUE(rig.driveUntil(0.6f, 0.0f, 20.0f, [&] { return car().KMh > 80.0f; }));
    // Hold the speed for a few seconds so the smoothing catches up.
    for (int i = 0; i < 200; ++i) rig.drive(car().KMh < 80.0f ? 0.6f : 0.2f, 0.0f, 0.02f);
    const float expect = -car().KMh / 200.0f * 270.0f * 0.95f;
    // One km/h is about 1.28 degrees, so 3 degrees accept a lag of roughly 2.3 km/h behind the
    // car's true speed.
    EXPECT_NEAR(angleGap(turned(made.speedNeedle, car().speedPointerStartRotation), expect), 0.0f,
                3.0f);
    const float revs = car()._vehicleSettings.vehicleRPMValue / 7000.0f * 270.0f * 0.9f;
    // The 12 degrees equal about 350 rpm, as the needle shows smoothed revs while the expected
    // angle uses the momentary ones.
    EXPECT_NEAR(angleGap(turned(made.rpmNeedle, car().rpmPointerStartRotation), -revs), 0.0f,
                12.0f);
    EXPECT_GE(car().currentGear, 2);
}

// First checks the display against GearLabel in real driving, then against literal labels for
// gears set by hand, so the wording itself is pinned too.
TEST(GaugesGearDisplay, ReadsReverseNeutralAndDrive) {
    PresentationCar made;
    CarRig rig(test::dressedCarScene(made));
    ASSERT_TRUE(rig.built);
    auto car = [&]() -> RavoVehicleController& { return rig.car(); };
    EXPECT_EQ(car().speedPointerStartRotation, Vec3(0.0f, 0.0f, 135.0f));
    Text* text = made.gearText->getComponent<Text>();
    rig.launch(60.0f);
    ASSERT_TRUE(rig.driveUntil(0.6f, 0.0f, 20.0f, [&] { return car().currentGear >= 2; }));
    rig.frames(1);
    EXPECT_EQ(text->text(), Gauges::GearLabel(car().currentGear));
    for (auto [gear, label] :
         std::vector<std::pair<int, const char*>>{{0, "D0"}, {-1, "R"}, {1, "D1"}, {4, "D4"}}) {
        car().currentGear = gear;
        car().SpeedometerAndOthers();
        EXPECT_EQ(text->text(), label);
    }
}

// Follows the overlay through driving, a jump and the player leaving and returning to the car.
TEST_F(GaugesTest, TheOverlayGetsTheValuesWhileThePlayerDrives) {
    ASSERT_TRUE(rig.built);
    GaugeValues& g = *made.overlay;
    EXPECT_TRUE(g.enableDamageText);
    car()._fuel.infinityFuel = false;
    rig.launch(50.0f);
    rig.drive(0.5f, 0.0f, 1.0f);
    // Life, fuel and hand brake are set after the drive and just before a single frame, so driving
    // has hardly any time to change them.
    car().vehicleLife = 210.0f;
    car().currentFuelLiters = 40.0f;
    car().handBrakeTrue = true;
    rig.frames(1);
    EXPECT_TRUE(g.enabledGauge);
    EXPECT_EQ(g.vehicleKmh, static_cast<int>(car().KMh));
    EXPECT_EQ(g.vehicleCurrentGear, car().currentGear);
    EXPECT_EQ(g.vehicleCurrentRpm, static_cast<int>(car()._vehicleSettings.vehicleRPMValue));
    // Damage and fuel are shares lost, not shares left: 40 litres in a 50 litre tank read as 1 -
    // 40 / 50 = 0.2. The fuel check has a tolerance because the frame may burn a little.
    EXPECT_FLOAT_EQ(g.vehiclePercentDamage, 0.4f);
    EXPECT_NEAR(g.vehiclePercentFuel, 0.2f, 1e-3f);
    EXPECT_TRUE(g.handBrakeTrue);
    EXPECT_TRUE(g.autoGears);
    EXPECT_FLOAT_EQ(g.uiScaler, 0.9f);
    EXPECT_FLOAT_EQ(g.uiOffset, 0.0f);
    EXPECT_FLOAT_EQ(g.vehiclePercentkmh, car().speedFactorSpeedometerModel1);
    // Rules out that the equality above held only because both values were zero.
    EXPECT_GT(g.vehiclePercentkmh, 0.05f);
    car().handBrakeTrue = false;

    // In the air the speed holds while the revs keep updating.
    rig.body().teleport(rig.body().position() + Vec3(0, 4, 0), rig.body().rotation());
    rig.frames(2);
    // The hold applies only with no wheel on the ground, so the checks below would mean nothing if
    // the car still touched it.
    ASSERT_EQ(car().groundedWheels, 0);
    const int held = g.vehicleKmh;
    const float heldShare = g.vehiclePercentkmh;
    // Full throttle would change the readings on the ground. Falling for 0.3 s covers about half a
    // metre, so from 4 m up the car is still in the air at the end.
    rig.drive(1.0f, 0.0f, 0.3f);
    EXPECT_EQ(g.vehicleKmh, held);
    EXPECT_EQ(g.vehiclePercentkmh, heldShare);
    EXPECT_EQ(g.vehicleCurrentRpm, static_cast<int>(car()._vehicleSettings.vehicleRPMValue));

    // Nobody at the wheel: the overlay goes off and the dashboard needles are hidden.
    car().ExitTheVehicle();
    rig.frames(1);
    EXPECT_FALSE(g.enabledGauge);
    EXPECT_FALSE(made.dashboard->activeSelf());
    car().EnterInVehicle(true);
    rig.frames(1);
    EXPECT_TRUE(made.dashboard->activeSelf());
}

// A dial overlay built as a designer would: a canvas with the overlay's pieces.
struct Dials {
    // The engine is declared before `ui` because that reference is initialised from a system added
    // to it.
    Engine engine;
    UiSystem& ui = engine.addSystem<UiSystem>();
    KeltGaugesOriginal* gauges = nullptr;
    RectTransform* background = nullptr;
    GameObject *speed = nullptr, *rpm = nullptr, *fuel = nullptr;
    Text *kmh = nullptr, *mph = nullptr, *rpmText = nullptr, *gear = nullptr, *damage = nullptr,
         *auto_ = nullptr;
    UiImage *handBrake = nullptr, *engineWarn = nullptr;

    // Nothing here hands the pieces to the overlay; the tests expect it to have found them after a
    // frame. Object names and nesting therefore matter: the three objects called "pointer" differ
    // only in their parent.
    Dials() {
        ui.setScreenSize(Vec2(1920, 1080));
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        gauges = &canvas.addComponent<KeltGaugesOriginal>();
        auto rect = [&](const char* name, Transform* parent) -> GameObject& {
            GameObject& o = engine.createObject(name, parent);
            o.addComponent<RectTransform>();
            return o;
        };
        GameObject& bg = rect("background", &canvas.transform());
        background = bg.getComponent<RectTransform>();
        GameObject& s = rect("speed", &bg.transform());
        GameObject& r = rect("rpm", &bg.transform());
        GameObject& f = rect("fuel", &bg.transform());
        speed = &rect("pointer", &s.transform());
        rpm = &rect("pointer", &r.transform());
        fuel = &rect("pointer", &f.transform());
        // These are the rest angles the dial tests count from, so they are set before the first
        // frame runs.
        speed->transform().setLocalEulerAngles(Vec3(0, 0, 120));
        rpm->transform().setLocalEulerAngles(Vec3(0, 0, 120));
        fuel->transform().setLocalEulerAngles(Vec3(0, 0, 240));
        auto text = [&](const char* name, Transform* parent) {
            return &rect(name, parent).addComponent<Text>();
        };
        kmh = text("kmhText", &bg.transform());
        mph = text("mphText", &s.transform());
        rpmText = text("rpmText", &bg.transform());
        gear = text("gearText", &r.transform());
        damage = text("damageText", &bg.transform());
        auto_ = text("autoGearsText", &r.transform());
        handBrake = &rect("handBrake", &bg.transform()).addComponent<UiImage>();
        engineWarn = &rect("engine", &bg.transform()).addComponent<UiImage>();
    }
    void frames(int n) { test::runFrames(engine, n, 0.05f); }
};

// Writes one set of values and checks each piece of the overlay, then flips the switches and
// finally turns the overlay off.
TEST(DialOverlay, ShowsWhatIsWrittenIntoIt) {
    Dials d;
    // One frame is needed before the checks below: it lets the overlay pick up its pieces and hide
    // its background.
    d.frames(1);
    KeltGaugesOriginal& g = *d.gauges;
    ASSERT_TRUE(g.speedPointer && g.kmhText && g.handBrakeUI && g.backgroundRect);
    EXPECT_FALSE(d.background->gameObject().activeSelf()) << "hidden until enabled";

    g.enabledGauge = true;
    g.uiOffset = 0.2f;
    g.uiScaler = 2.0f;  // held to 1.5
    g.vehicleKmh = 100;
    g.vehicleCurrentRpm = 9500;
    g.vehicleCurrentGear = -1;
    g.vehiclePercentkmh = 0.5f;
    g.vehiclePercentrpm = 0.25f;
    g.vehiclePercentFuel = 0.4f;
    g.vehiclePercentDamage = 0.63f;
    g.enableDamageText = true;
    g.autoGears = false;
    g.handBrakeTrue = true;
    d.frames(3);
    EXPECT_TRUE(d.background->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(g.uiScaler, 1.5f);
    EXPECT_EQ(d.background->transform().localScale(), Vec3(1.5f, 1.5f, 1.0f));
    // The offset counts from the middle of the screen: 0.5 + 0.2 = 0.7.
    EXPECT_EQ(d.background->anchorMin(), Vec2(0.7f, 0.0f));
    EXPECT_EQ(d.background->anchorMax(), Vec2(0.7f, 0.0f));
    EXPECT_EQ(d.background->anchoredPosition(), Vec2(0.0f, 120.0f));
    EXPECT_EQ(d.kmh->text(), "100 km/h");
    EXPECT_EQ(d.mph->text(), "62");
    // Readings above the limit are cut in the field itself, not just in the text: 9500 becomes
    // 9000.
    EXPECT_EQ(g.vehicleCurrentRpm, 9000);
    EXPECT_EQ(d.rpmText->text(), "9000 rpm");
    EXPECT_EQ(d.gear->text(), "R");
    EXPECT_EQ(d.damage->text(), "Damage: 63%");
    EXPECT_TRUE(d.damage->enabled());
    EXPECT_FALSE(d.auto_->enabled());
    EXPECT_TRUE(d.handBrake->enabled());
    // The engine warning is lit at 63% damage and must be off again at 20% further down.
    EXPECT_TRUE(d.engineWarn->enabled());
    auto z = [](GameObject* o) { return o->transform().localEulerAngles().z; };
    // Half of a 270 degree sweep turns the needle back by 135 from its rest at 120, giving -15,
    // which reads as 345. The rev needle goes back a quarter, 67.5, to 52.5.
    EXPECT_NEAR(z(d.speed), 120.0f - 135.0f + 360.0f, 0.01f);
    EXPECT_NEAR(z(d.rpm), 120.0f - 67.5f, 0.01f);
    // Fuel turns forward over a 135 degree sweep: 0.4 x 135 = 54 from the rest at 240.
    EXPECT_NEAR(z(d.fuel), 240.0f + 54.0f, 0.01f);

    // The damage read-out follows its switch both ways.
    g.enableDamageText = false;
    g.handBrakeTrue = false;
    g.vehiclePercentDamage = 0.2f;
    d.frames(3);
    EXPECT_FALSE(d.damage->enabled());
    EXPECT_FALSE(d.handBrake->enabled());
    EXPECT_FALSE(d.engineWarn->enabled());
    g.enableDamageText = true;
    d.frames(3);
    EXPECT_TRUE(d.damage->enabled());
    EXPECT_EQ(d.damage->text(), "Damage: 20%");

    g.enabledGauge = false;
    d.frames(1);
    EXPECT_FALSE(d.background->gameObject().activeSelf());
}

// Creates components by type name and fills them from JSON, the way a scene file would, then
// checks that the fields arrived and that the type can be found back from the object.
TEST(DialOverlay, SceneFilesPlaceTheGaugeValuesTheDialsAndTheSprings) {
    ComponentRegistry registry;
    registerVehicleComponents(registry);
    for (const char* name : {"GaugeValues", "KeltGaugesOriginal", "KeltSuspensionSpringMesh",
                             "VehicleCameraSpectator"})
        ASSERT_NE(registry.find(name), nullptr) << name;
    Engine e;
    GameObject& o = e.createObject("Dials");
    auto place = [&](const char* type, const Json& fields) -> Component& {
        const ComponentType* t = registry.find(type);
        Component& c = t->create(o);
        ReadContext ctx;
        ctx.file = "dials.json";
        t->read(fields, c, ctx);
        EXPECT_TRUE(ctx.ok()) << (ctx.errors.empty() ? "" : ctx.errors.front());
        // Warnings count as failures too, so a field name the reader complains about does not slip
        // through. The message is evaluated only on failure, when the list has a first entry.
        EXPECT_TRUE(ctx.warnings.empty()) << ctx.warnings.front();
        return c;
    };
    // The cast to a reference throws if the registry built another type, so a wrong registration
    // fails the test here.
    auto& dials = dynamic_cast<KeltGaugesOriginal&>(place(
        "KeltGaugesOriginal", {{"uiScaler", 1.2}, {"uiOffset", 0.2}, {"enableDamageText", true}}));
    EXPECT_FLOAT_EQ(dials.uiScaler, 1.2f);
    EXPECT_FLOAT_EQ(dials.uiOffset, 0.2f);
    EXPECT_TRUE(dials.enableDamageText);
    auto& spring = dynamic_cast<KeltSuspensionSpringMesh&>(
        place("KeltSuspensionSpringMesh", {{"_sizeAdjustment", 2.5}, {"lookAt", false}}));
    EXPECT_FLOAT_EQ(spring._sizeAdjustment, 2.5f);
    EXPECT_FALSE(spring.lookAt);
    // The dial overlay is saved under its own name, with the gauge values' fields.
    const ComponentType* t = registry.typeOf(dials);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "KeltGaugesOriginal");
    const std::vector<std::string> names = t->fieldNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "vehiclePercentrpm"), names.end());
}

// The object has no canvas and no child objects. Besides not crashing, the overlay must still
// limit its values, here 900 km/h to 420.
TEST(DialOverlay, WithoutItsPiecesItStillRuns) {
    Engine engine;
    GameObject& o = engine.createObject("Bare");
    auto& g = o.addComponent<KeltGaugesOriginal>();
    g.enabledGauge = true;
    g.vehicleKmh = 900;
    test::runFrames(engine, 5, 0.05f);
    EXPECT_EQ(g.vehicleKmh, 420);
}

}  // namespace
}  // namespace sky
