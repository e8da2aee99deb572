// The car's lamps, driven by the player on the test course: what every group shows after each
// request, the blinkers cancelling themselves after a turn, the hazard pulse, brake and
// reverse lamps from the pedal and the gear on the game's own car (its model's lamps and
// glass); the beacon, which the game's car has none of, and a car that does not manage its
// lights on the dressed car.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Light.h"
#include "vehicle/CarRig.h"
#include "vehicle/presentation/PresentationCar.h"
#include "vehicle/presentation/VehicleLights.h"

namespace sky {
namespace {

using test::CarRig;
using test::PresentationCar;

bool on(const Light* l) {
    return l->isActiveAndEnabled();
}
bool shown(const GameObject* o) {
    return o->activeInHierarchy();
}

// What the lamps show, compared row by row.
struct Lamps {
    bool main = false;
    float mainIntensity = 0;
    float mainRange = 0;
    const char* mainGlass = "off";  ///< "low", "high" or "off"
    bool head = false;
    float brakeIntensity = 0;
    bool brakeGlass = false;
    bool right = false;
    bool left = false;
    bool beacon = false;
};

Lamps read(const PresentationCar& m) {
    Lamps s;
    s.main = on(m.mainLight[0]) && on(m.mainLight[1]);
    s.mainIntensity = m.mainLight[0]->intensity;
    s.mainRange = m.mainLight[0]->range;
    const bool low = shown(m.mainGlassLow), high = shown(m.mainGlassHigh),
               off = shown(m.mainGlassOff);
    s.mainGlass = low && !high && !off   ? "low"
                  : high && !low && !off ? "high"
                  : off && !low && !high ? "off"
                                         : "mixed";
    s.head =
        on(m.headlight[0]) && on(m.headlight[1]) && shown(m.headGlassOn) && !shown(m.headGlassOff);
    s.brakeIntensity = m.brakeLight[0]->intensity;
    s.brakeGlass = shown(m.brakeGlassOn) && !shown(m.brakeGlassOff);
    s.right = on(m.rightBlinker[0]) && on(m.rightBlinker[1]);
    s.left = on(m.leftBlinker[0]) && on(m.leftBlinker[1]);
    s.beacon = m.beacon && on(m.beacon) && shown(m.beaconGlassOn) && !shown(m.beaconGlassOff);
    return s;
}

// The car's own hold brake at a standstill would light the brake lamps throughout; it is
// switched off here so each row shows only what its request did. The table runs on the game's
// own car and on the dressed one, which adds a beacon.
class LightsTest : public ::testing::TestWithParam<bool> {
protected:
    LightsTest() {
        auto noHold = [](RavoVehicleController& c) { c._brakes.brakingWithLowRpm = false; };
        rig = std::make_unique<CarRig>(GetParam() ? test::prefabCarScene(made, {}, noHold)
                                                  : test::dressedCarScene(made, {}, noHold));
    }
    PresentationCar made;
    std::unique_ptr<CarRig> rig;
    RavoVehicleController& car() { return rig->car(); }
};
INSTANTIATE_TEST_SUITE_P(Cars, LightsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "GameCar" : "DressedCar";
                         });

TEST_P(LightsTest, EveryGroupShowsWhatEachRequestAsks) {
    ASSERT_TRUE(rig->built);
    ASSERT_EQ(car()._vehicleState, RavoVehicleController::ControlState::isPlayer);
    const bool beacon = made.beacon != nullptr;
    ASSERT_EQ(beacon, !GetParam());
    EXPECT_TRUE(car().kelt_useMainLights && car().kelt_useHeadLights &&
                car().kelt_useWarningOrFlashingLights);
    EXPECT_EQ(car().kelt_useExtraLights, beacon);
    using V = VehicleLights;
    struct Row {
        const char* what;
        std::function<void(RavoVehicleController&)> request;
        Lamps expect;
    };
    // The main lights' intensity is 3 and their range as the car's lamps have it (40 m on
    // the game's car, 45 m on the dressed one); low beam halves both.
    const float R = GetParam() ? 40.0f : 45.0f;
    std::vector<Row> rows = {
        {"at start", nullptr, {}},
        {"main lights: low beam",
         V::MainLightsRequest,
         {true, 1.5f, R / 2, "low", false, 0.5f, true}},
        {"main lights: high beam",
         V::MainLightsRequest,
         {true, 3.0f, R, "high", false, 0.5f, true}},
        {"main lights: off", V::MainLightsRequest, {false, 3.0f, R, "off", false, 0.0f, false}},
        {"headlights on", V::HeadlightsRequest, {false, 3.0f, R, "off", true}},
        {"right blinker", V::RightBlinkerRequest, {false, 3.0f, R, "off", true, 0, false, true}},
        {"left blinker takes over",
         V::LeftBlinkerRequest,
         {false, 3.0f, R, "off", true, 0, false, false, true}},
        {"left blinker again: off", V::LeftBlinkerRequest, {false, 3.0f, R, "off", true}},
        {"warning lights",
         V::WarningLightsRequest,
         {false, 3.0f, R, "off", true, 0, false, true, true}},
        {"a blinker request is ignored with the warning on",
         V::RightBlinkerRequest,
         {false, 3.0f, R, "off", true, 0, false, true, true}},
        {"warning lights off: both blinkers off",
         V::WarningLightsRequest,
         {false, 3.0f, R, "off", true}},
    };
    if (beacon) {
        rows.push_back({"beacon",
                        V::ExtraLightsRequest,
                        {false, 3.0f, R, "off", true, 0, false, false, false, true}});
        rows.push_back({"headlights off",
                        V::HeadlightsRequest,
                        {false, 3.0f, R, "off", false, 0, false, false, false, true}});
        rows.push_back({"beacon off", V::ExtraLightsRequest, {false, 3.0f, R, "off"}});
    } else {
        rows.push_back({"headlights off", V::HeadlightsRequest, {false, 3.0f, R, "off"}});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.request) row.request(car());
        rig->setInputs(0.0f, 0.0f);
        rig->frames(1);
        const Lamps s = read(made);
        EXPECT_EQ(s.main, row.expect.main);
        if (row.expect.main) {
            EXPECT_FLOAT_EQ(s.mainIntensity, row.expect.mainIntensity);
            EXPECT_FLOAT_EQ(s.mainRange, row.expect.mainRange);
        }
        EXPECT_STREQ(s.mainGlass, row.expect.mainGlass);
        EXPECT_EQ(s.head, row.expect.head);
        EXPECT_FLOAT_EQ(s.brakeIntensity, row.expect.brakeIntensity);
        EXPECT_EQ(s.brakeGlass, row.expect.brakeGlass);
        EXPECT_EQ(s.right, row.expect.right);
        EXPECT_EQ(s.left, row.expect.left);
        EXPECT_EQ(s.beacon, row.expect.beacon);
        EXPECT_FALSE(on(made.reverseLight[0]));
    }
}

TEST_P(LightsTest, ABlinkerGoesOffAfterTheTurnItAnnounced) {
    CarRig& rig = *this->rig;
    ASSERT_TRUE(rig.built);
    VehicleLights::RightBlinkerRequest(car());
    // A turn the other way does not cancel it.
    rig.drive(0.0f, -1.0f, 1.0f);
    rig.drive(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(car().rightBlinkersOn);
    EXPECT_TRUE(on(made.rightBlinker[0]));
    // Turning right past 0.6 and back to the centre does.
    rig.drive(0.0f, 1.0f, 1.0f);
    EXPECT_GT(car().angleSteeringClamp, 0.6f);
    EXPECT_TRUE(car().rightBlinkersOn) << "not before the wheel comes back";
    rig.drive(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(car().rightBlinkersOn);
    EXPECT_FALSE(on(made.rightBlinker[0]));
    EXPECT_FALSE(car().disableBlinkers1 || car().disableBlinkers2);
}

TEST_P(LightsTest, HazardAndBeaconPulseBetweenZeroAndTheirAmplitude) {
    CarRig& rig = *this->rig;
    ASSERT_TRUE(rig.built);
    const bool beacon = made.beacon != nullptr;
    VehicleLights::WarningLightsRequest(car());
    VehicleLights::ExtraLightsRequest(car());
    // Blinkers: amplitude 2, speed 3.8, one blink about 1.05 s; beacon: amplitude 3, speed 4.
    float blinkLow = 10, blinkHigh = -10, beaconLow = 10, beaconHigh = -10;
    bool glassWhenBright = true, glassDarkWhenDim = true;
    for (int i = 0; i < 100; ++i) {
        rig.frames(1);
        const double t = rig.engine.time().time;
        const float blink = made.rightBlinker[0]->intensity;
        EXPECT_NEAR(blink, VehicleLights::Pulse(t, 3.8f, 2.0f), 1e-4f);
        EXPECT_FLOAT_EQ(made.leftBlinker[1]->intensity, blink);
        blinkLow = std::min(blinkLow, blink);
        blinkHigh = std::max(blinkHigh, blink);
        if (blink >= 0.4f) glassWhenBright = glassWhenBright && shown(made.rightGlassOn);
        if (blink < 0.4f) glassDarkWhenDim = glassDarkWhenDim && shown(made.rightGlassOff);
        if (!beacon) continue;
        beaconLow = std::min(beaconLow, made.beacon->intensity);
        beaconHigh = std::max(beaconHigh, made.beacon->intensity);
    }
    EXPECT_LT(blinkLow, 0.2f);
    EXPECT_GT(blinkHigh, 1.8f);
    EXPECT_LE(blinkHigh, 2.0f);
    EXPECT_TRUE(glassWhenBright);
    EXPECT_TRUE(glassDarkWhenDim);
    if (beacon) {
        EXPECT_LT(beaconLow, 0.3f);
        EXPECT_GT(beaconHigh, 2.7f);
        EXPECT_LE(beaconHigh, 3.0f);
    }
    // The triangle wave itself: up to the amplitude in amplitude / speed seconds and back.
    EXPECT_FLOAT_EQ(VehicleLights::Pulse(0.0, 3.8f, 2.0f), 0.0f);
    EXPECT_NEAR(VehicleLights::Pulse(2.0 / 3.8, 3.8f, 2.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(VehicleLights::Pulse(4.0 / 3.8, 3.8f, 2.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(VehicleLights::Pulse(1.0 / 3.8, 3.8f, 2.0f), 1.0f, 1e-5f);
}

TEST(LightsSteadyBeacon, ShinesAtOneWhateverItsIntensity) {
    PresentationCar made;
    CarRig rig(test::dressedCarScene(made, {}, [](RavoVehicleController& c) {
        c._lights.extraLights.lightEffect = ExtraLightsClass::TipoLuz::Continnous;
        c._lights.extraLights.intensity = 4.5f;
    }));
    ASSERT_TRUE(rig.built);
    VehicleLights::ExtraLightsRequest(rig.car());
    for (int i = 0; i < 40; ++i) {
        rig.frames(1);
        ASSERT_FLOAT_EQ(made.beacon->intensity, 1.0f);
    }
}

TEST(LightsBrakes, BrakeLampsFollowThePedalAndReverseLampsTheGear) {
    PresentationCar made;
    CarRig rig(test::prefabCarScene(made));
    ASSERT_TRUE(rig.built);
    auto car = [&]() -> RavoVehicleController& { return rig.car(); };
    // Standing in a forward gear, the automatic gearbox holds the car on its brakes: lit.
    ASSERT_TRUE(car().brakingAuto);
    ASSERT_GE(car().currentGear, 1);
    EXPECT_FLOAT_EQ(made.brakeLight[0]->intensity, 1.0f);
    EXPECT_TRUE(shown(made.brakeGlassOn));
    rig.launch(50.0f);
    rig.drive(0.3f, 0.0f, 0.2f);
    EXPECT_FLOAT_EQ(made.brakeLight[0]->intensity, 0.0f) << "rolling, off the pedal";
    EXPECT_TRUE(shown(made.brakeGlassOff));
    ASSERT_GE(car().currentGear, 1);
    rig.drive(-1.0f, 0.0f, 0.2f);
    ASSERT_TRUE(car().isBraking);
    EXPECT_FLOAT_EQ(made.brakeLight[0]->intensity, 1.0f);
    EXPECT_TRUE(shown(made.brakeGlassOn));
    // With the main lights on the tail lamps glow at 0.5 and braking adds the pedal.
    VehicleLights::MainLightsRequest(car());
    rig.drive(-1.0f, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(made.brakeLight[1]->intensity, 1.5f);
    EXPECT_FALSE(on(made.reverseLight[0]));

    // Stopped and held back, the automatic gearbox selects reverse.
    ASSERT_TRUE(rig.driveUntil(-1.0f, 0.0f, 15.0f, [&] { return car().currentGear == -1; }));
    rig.drive(-1.0f, 0.0f, 0.5f);
    EXPECT_TRUE(on(made.reverseLight[0]) && on(made.reverseLight[1]));
    EXPECT_TRUE(shown(made.reverseGlassOn) && !shown(made.reverseGlassOff));
    // Reversing, the backward pedal drives: only the tail glow is left.
    EXPECT_FLOAT_EQ(made.brakeLight[0]->intensity, 0.5f);

    // Nobody drives: the reverse lamps go dark.
    car().ExitTheVehicle();
    rig.frames(1);
    EXPECT_FALSE(on(made.reverseLight[0]));
}

TEST(LightsSwitchedOff, ACarThatDoesNotManageItsLightsKeepsThemDark) {
    PresentationCar made;
    CarRig rig(test::dressedCarScene(
        made, {}, [](RavoVehicleController& c) { c._lights.enableLights = false; }));
    ASSERT_TRUE(rig.built);
    VehicleLights::MainLightsRequest(rig.car());
    VehicleLights::HeadlightsRequest(rig.car());
    rig.drive(-1.0f, 0.0f, 0.5f);
    EXPECT_FALSE(on(made.mainLight[0]) || on(made.headlight[0]) || on(made.brakeLight[0]));
    EXPECT_TRUE(shown(made.mainGlassOff) && shown(made.brakeGlassOff));
    EXPECT_FALSE(rig.car().kelt_useMainLights);
}

TEST(LightsStartUp, EveryLampOfALongerSideIsConfigured) {
    PresentationCar made;
    Light* third = nullptr;
    CarRig rig(test::prefabCarScene(made, {}, [&](RavoVehicleController& c) {
        // A third lamp on the left only, left switched on in the scene.
        GameObject& o = c.engine().createObject("BlinkerL2", &c.transform());
        third = &o.addComponent<Light>();
        c._lights.flashingLights.leftFlashingLight.light.emplace_back(&o);
        c._lights.flashingLights.leftFlashingLight.light.emplace_back();  // an empty slot
    }));
    ASSERT_TRUE(rig.built);
    EXPECT_EQ(third->type, LightType::Point);
    EXPECT_EQ(third->color, Color(1.0f, 0.5f, 0.0f, 1.0f));
    EXPECT_FALSE(on(third));
    VehicleLights::LeftBlinkerRequest(rig.car());
    rig.frames(1);
    EXPECT_TRUE(on(third));
    // The main lights and headlights shine where the car points.
    const Vec3 ahead = made.mainLight[0]->transform().forward();
    EXPECT_GT(glm::dot(ahead, rig.car().transform().forward()), 0.999f);
    EXPECT_EQ(made.headlight[1]->type, LightType::Spot);
    EXPECT_EQ(made.brakeLight[0]->type, LightType::Point);
}

}  // namespace
}  // namespace sky
