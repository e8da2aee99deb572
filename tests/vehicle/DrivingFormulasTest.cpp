#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/Random.h"
#include "vehicle/DrivingFormulas.h"

namespace sky {
namespace {

// ---- gears ---------------------------------------------------------------------------------

struct GearCase {
    int gear;
    float lo, hi, ideal, up, down;
};

TEST(VehicleGearBands, DefaultTablesGiveTheDocumentedBandsAndShiftPoints) {
    const TorqueAdjustmentClass t;
    const GearCase cases[] = {
        // gear, band lo … hi, ideal, upshift above, downshift below (km/h, speedOfGear 1.3)
        {1, 0.0f, 58.5f, 26.0f, 48.75f, 0.0f},
        {2, 19.5f, 84.5f, 52.0f, 74.75f, 26.0f},
        {3, 45.5f, 110.5f, 78.0f, 100.75f, 52.0f},
        {7, 149.5f, 214.5f, 182.0f, 204.75f, 156.0f},
        {12, 279.5f, 344.5f, 312.0f, 334.75f, 286.0f},
        {0, 0.0f, 58.5f, 26.0f, 48.75f, 0.0f},   // neutral reads first gear's band
        {-1, 0.0f, 58.5f, 26.0f, 48.75f, 0.0f},  // so does reverse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("gear " + std::to_string(c.gear));
        const GearBand b = gearBand(t, c.gear);
        EXPECT_NEAR(b.lo, c.lo, 1e-3f);
        EXPECT_NEAR(b.hi, c.hi, 1e-3f);
        EXPECT_NEAR(b.ideal, c.ideal, 1e-3f);
        EXPECT_NEAR(upshiftSpeed(t, c.gear), c.up, 1e-3f);
        EXPECT_NEAR(downshiftSpeed(t, c.gear), c.down, 1e-3f);
    }
}

TEST(VehicleGearBands, SpeedOfGearStretchesEveryBandAndShortTablesDoNotOverrun) {
    TorqueAdjustmentClass t;
    t.speedOfGear = 2.0f;
    EXPECT_FLOAT_EQ(gearBand(t, 3).lo, 70.0f);
    EXPECT_FLOAT_EQ(gearBand(t, 3).hi, 170.0f);
    EXPECT_FLOAT_EQ(upshiftSpeed(t, 3), 120.0f + 35.0f);

    // A stored car whose tables were cut short reads the last entry, an empty table zero.
    t.maxVelocityGears = {45, 65};
    EXPECT_FLOAT_EQ(gearBand(t, 5).hi, 130.0f);
    t.idealVelocityGears.clear();
    EXPECT_FLOAT_EQ(gearBand(t, 5).ideal, 0.0f);
}

TEST(VehicleGearCurves, CurvesAreReadOnTheStretchedSpeedAxis) {
    const TorqueAdjustmentClass t;
    EXPECT_NEAR(gearCurveFactor(t, 0, 0.0f), 1.4f, 1e-5f);
    EXPECT_NEAR(gearCurveFactor(t, 0, 30.0f * 1.3f), 0.75f, 1e-5f);
    EXPECT_NEAR(gearCurveFactor(t, 0, 55.0f * 1.3f), 0.0f, 1e-5f);
    EXPECT_NEAR(gearCurveFactor(t, 1, 40.0f * 1.3f), 1.0f, 1e-5f);  // peak of second gear
    EXPECT_NEAR(gearCurveFactor(t, 1, 0.0f), 0.15f, 1e-5f);
    EXPECT_NEAR(gearCurveFactor(t, 11, 250.0f * 1.3f), 1.0f, 1e-5f);
    EXPECT_NEAR(gearCurveFactor(t, 11, 400.0f), 0.0f, 1e-5f);  // clamped past the end
    EXPECT_EQ(gearCurveFactor(t, 12, 100.0f), 0.0f);           // no such curve
    EXPECT_EQ(gearCurveFactor(t, -1, 100.0f), 0.0f);
}

// ---- steering ------------------------------------------------------------------------------

struct SteerCase {
    const char* what;
    float input;
    Vec3 velocity;  // car faces +Z with +X to its right
    float assist, limit;
    float expected;
};

TEST(VehicleSteerAngleOptimized, LimitsBySpeedAndAssistsIntoSlides) {
    const float asin02 = std::asin(0.2f) * 57.29578f;  // ≈ 11.54°
    const Vec3 fwd(0, 0, 1), right(1, 0, 0);
    auto at = [](float speed, float slideDeg) {
        const float r = slideDeg * kDeg2Rad;
        return Vec3(std::sin(r), 0, std::cos(r)) * speed;
    };
    const float lim20 = std::asin(3.0f / (20.0f * std::cos(10 * kDeg2Rad) * 0.5f)) * 57.29578f;
    const SteerCase cases[] = {
        {"at rest full lock", 1.0f, Vec3(0), 0.7f, 0.5f, 25.0f},
        {"at rest half lock left", -0.5f, Vec3(0), 0.7f, 0.5f, -12.5f},
        {"30 m/s full left, no slide", -1.0f, at(30, 0), 0.7f, 0.5f, -asin02},
        {"30 m/s full right, no slide", 1.0f, at(30, 0), 0.7f, 0.5f, asin02},
        {"30 m/s with the limit off", -1.0f, at(30, 0), 0.7f, 0.1f, -25.0f},
        {"slow: the limit does not bite", 1.0f, at(1.5f, 0), 0.7f, 0.5f, 25.0f},
        {"10° slide, centred: assist only", 0.0f, at(20, 10), 0.7f, 0.5f, 7.0f},
        {"10° slide, full right", 1.0f, at(20, 10), 0.7f, 0.5f, 7.0f + lim20},
        {"10° slide, full left", -1.0f, at(20, 10), 0.7f, 0.5f, 7.0f - lim20},
        {"2.5° slide: half assist", 0.0f, at(20, 2.5f), 0.7f, 0.5f, 2.5f * 0.5f * 0.7f},
        {"1.5° slide: no assist yet", 0.0f, at(20, 1.5f), 0.7f, 0.5f, 0.0f},
        {"assist of 0.1 is off", 0.0f, at(20, 10), 0.1f, 0.5f, 0.0f},
        {"slide left gives a left assist", 0.0f, at(20, -10), 0.7f, 0.5f, -7.0f},
        {"slide beyond the limit widens it", 1.0f, at(30, 15), 0.0f, 0.5f, 15.0f},
        {"creeping backwards straight: slide angle 180°", 1.0f, Vec3(0, 0, -0.05f), 0.7f, 0.5f,
         25.0f},
        {"assist never exceeds the lock", 1.0f, at(20, 40), 2.0f, 0.5f, 25.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VolantSettingsClass st;
        st.steeringAssist = c.assist;
        st.steeringLimit = c.limit;
        EXPECT_NEAR(steerAngleOptimized(c.input, c.velocity, fwd, right, st), c.expected, 0.02f);
    }
}

TEST(VehicleSteerAngleOptimized, FollowsTheCarsOwnAxes) {
    // The same slide seen from a car turned 90° to the right gives the same answer.
    VolantSettingsClass st;
    const Vec3 fwd(1, 0, 0), right(0, 0, -1);
    const float r = 10 * kDeg2Rad;
    const Vec3 v = (fwd * std::cos(r) + right * std::sin(r)) * 20.0f;
    EXPECT_NEAR(steerAngleOptimized(0.0f, v, fwd, right, st), 7.0f, 0.02f);
}

// ---- differential --------------------------------------------------------------------------

TEST(VehicleDifferential, OuterWheelsOfATurnGetMore) {
    struct Case {
        float v, angle, influence, right, left;
    } cases[] = {
        {-1.0f, 25.0f, 1.0f, 1.0f + 0.2f * 25.0f / 60.0f, 1.0f},  // full left: right side outer
        {1.0f, 25.0f, 1.0f, 1.0f, 1.0f + 0.2f * 25.0f / 60.0f},
        {1.0f, -25.0f, 1.0f, 1.0f, 1.0f + 0.2f * 25.0f / 60.0f},  // only the angle's size counts
        {0.5f, 10.0f, 2.0f, 1.0f, 1.0f + 2.0f * 0.5f * 0.2f * 10.0f / 60.0f},
        {0.0f, 25.0f, 5.0f, 1.0f, 1.0f},
        {-3.0f, 25.0f, 1.0f, 1.0f + 0.2f * 25.0f / 60.0f, 1.0f},  // demand clamped to -1
        {-1.0f, 25.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const auto f = differentialFactors(c.v, c.angle, c.influence);
        EXPECT_NEAR(f.right, c.right, 1e-5f) << c.v << " " << c.angle;
        EXPECT_NEAR(f.left, c.left, 1e-5f) << c.v << " " << c.angle;
    }
}

// ---- tyre-slip forces ---------------------------------------------------------------------

TEST(VehicleTireSlips, ForwardForceOnlyAboveTopSpeedAndWithinItsBound) {
    TireSlipInputs in;  // 2000 kg, spring 45000: b = 2250 N
    in.hitForce = 5000;

    in.kmh = 150;
    in.bodySpeed = 150 / 3.6f;
    EXPECT_EQ(tireSlips(in).tireFO.y, 0.0f);

    // 60 m/s over a 200 km/h top: o = -360 N, and the floor of the slide measure makes the
    // bound |b| so the whole of it acts.
    in.kmh = 216;
    in.bodySpeed = 60;
    TireSlipResult r = tireSlips(in);
    EXPECT_NEAR(r.tireFO.y, -360.0f, 1e-3f);
    EXPECT_NEAR(r.tireSL.y, 0.1f, 1e-6f);
    EXPECT_EQ(r.tireFO.x, 0.0f);

    // The same with the factor scales both results.
    in.tireSlipsFactor = 0.5f;
    r = tireSlips(in);
    EXPECT_NEAR(r.tireFO.y, -180.0f, 1e-3f);
    EXPECT_NEAR(r.tireSL.y, 0.05f, 1e-6f);
}

TEST(VehicleTireSlips, SidewaysForceKillsTheSlideWithinTheGripBound) {
    TireSlipInputs in;
    in.kmh = 50;
    in.bodySpeed = 50 / 3.6f;
    in.hitForce = 5000;  // 509.7 kg of load, capped by the sprung mass of 500
    in.sprungMass = 500;

    // A small slide: the force that stops it within one step is below the bound.
    in.vs = 0.01f;
    in.hitSidewaysSlip = 0.01f;
    in.verticalInput = 1.0f;
    TireSlipResult r = tireSlips(in);
    EXPECT_NEAR(r.tireFO.x, 0.01f * 500 * -0.5f / 0.02f, 1e-2f);

    // A big slide is bounded by |b x N.x|.
    in.vs = 1.0f;
    in.hitSidewaysSlip = 0.1f;
    r = tireSlips(in);
    const float nx = 1.0f / std::sqrt(1.0f + 0.01f);
    EXPECT_NEAR(r.tireFO.x, -2250.0f * nx, 0.1f);
    EXPECT_NEAR(r.tireSL.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.tireSL.y, 0.1f, 1e-6f);

    // With no sideways speed the slope force alone acts, bounded the same way.
    in.vs = 0.0f;
    in.fs = 800.0f;
    in.hitSidewaysSlip = 0.0f;
    EXPECT_EQ(tireSlips(in).tireFO.x, 0.0f);  // N.x = 0: no grip to spend sideways
}

TEST(VehicleTireSlips, BrakedWheelFloorAndDegenerateInputsStayFinite) {
    TireSlipInputs in;
    in.kmh = 250;
    in.bodySpeed = 250 / 3.6f;
    in.hitForce = 5000;
    in.brakeTorque = 1000;
    in.vs = 2.0f;
    in.vf = 10.0f;
    // Braked: the floor is |o x vs| / b clamped to max(|vf x 0.2|, 0.3) = 2.
    const float o = in.bodySpeed * 2000 * -0.003f;
    const float expectedLim = std::min(std::fabs(o * 2.0f) / 2250.0f, 2.0f);
    EXPECT_NEAR(tireSlips(in).tireSL.y, expectedLim, 1e-4f);

    // No spring, no gravity, no step: every result is finite and zero where no grip is.
    TireSlipInputs bad = in;
    bad.springStiffness = 0;
    bad.gravityY = 0;
    bad.step = 0;
    const TireSlipResult r = tireSlips(bad);
    EXPECT_TRUE(std::isfinite(r.tireFO.x) && std::isfinite(r.tireFO.y));
    EXPECT_EQ(r.tireFO.x, 0.0f);
    EXPECT_EQ(r.tireFO.y, 0.0f);
}

TEST(VehicleTireSlips, ForcesNeverLeaveTheirBounds) {
    Random rng(7);
    for (int i = 0; i < 5000; ++i) {
        TireSlipInputs in;
        in.vs = rng.range(-30.0f, 30.0f);
        in.vf = rng.range(-80.0f, 80.0f);
        in.fs = rng.range(-5000.0f, 5000.0f);
        in.kmh = rng.range(0.0f, 400.0f);
        in.bodySpeed = in.kmh / 3.6f;
        in.hitSidewaysSlip = rng.range(-1.5f, 1.5f);
        in.verticalInput = rng.range(-1.0f, 1.0f);
        in.steerDemand = rng.range(-1.2f, 1.2f);
        in.brakeTorque = rng.value() < 0.5f ? 0.0f : rng.range(0.0f, 1e6f);
        in.hitForce = rng.range(0.0f, 40000.0f);
        in.tireSlipsFactor = rng.range(0.0f, 1.3f);
        const TireSlipResult r = tireSlips(in);
        const float b = in.localSurfaceForce * in.mass * in.springStiffness * 2.5e-5f;
        ASSERT_TRUE(std::isfinite(r.tireFO.x) && std::isfinite(r.tireFO.y)) << i;
        // |Fs| <= b |N.x| and |Ff| <= b |N.y| with |N| <= 1, so both are within b.
        ASSERT_LE(std::fabs(r.tireFO.x), b * in.tireSlipsFactor + 1e-2f) << i;
        ASSERT_LE(std::fabs(r.tireFO.y), b * in.tireSlipsFactor + 1e-2f) << i;
        ASSERT_LE(glm::length(r.tireFO), b * in.tireSlipsFactor * 1.0001f + 1e-2f) << i;
        if (in.kmh <= in.maxVelocityKMh)
            ASSERT_EQ(r.tireFO.y, 0.0f) << i;
        else
            ASSERT_LE(r.tireFO.y, 0.0f) << i;  // it only ever holds the car back
    }
}

// ---- contact plane ------------------------------------------------------------------------

TEST(VehicleContactPlane, VelocityIsProjectedAndRounded) {
    const Vec3 n(0, 1, 0), side(1, 0, 0), fwd(0, 0, 1);
    EXPECT_EQ(wheelLocalVelocity(Vec3(0.0004f, 5.0f, -0.0004f), n, side, fwd), Vec2(0.0f, -0.0f));
    const Vec2 v = wheelLocalVelocity(Vec3(1.23456f, -3.0f, 7.89012f), n, side, fwd);
    EXPECT_FLOAT_EQ(v.x, 1.235f);
    EXPECT_FLOAT_EQ(v.y, 7.89f);
}

TEST(VehicleContactPlane, SlopeForceHoldsOnlySlowCarsAgainstTheSlope) {
    // A slope rising towards +X at 20 %: the supporting force's part along it is F x 0.2.
    const float th = std::atan(0.2f);
    const Vec3 n(-std::sin(th), std::cos(th), 0);
    const Vec3 side(std::cos(th), std::sin(th), 0), fwd(0, 0, 1);
    Vec2 f = localSurfaceForce(Vec3(0), n, side, fwd, 5000.0f);
    EXPECT_NEAR(f.x, 1000.0f, 0.01f);
    EXPECT_NEAR(f.y, 0.0f, 1e-3f);
    // Fading between squared speeds 1 and 10, gone beyond.
    const float fade = InverseLerp(10.0f, 1.0f, 4.0f);
    f = localSurfaceForce(fwd * 2.0f, n, side, fwd, 5000.0f);
    EXPECT_NEAR(f.x, 1000.0f * fade, 0.01f);
    EXPECT_EQ(localSurfaceForce(fwd * 4.0f, n, side, fwd, 5000.0f), Vec2(0.0f));
    EXPECT_EQ(localSurfaceForce(fwd * 3.2f, n, side, fwd, 5000.0f), Vec2(0.0f));  // 10.24
    // Only the speed in the plane counts: a wheel landing hard while it creeps is held.
    f = localSurfaceForce(n * -30.0f + fwd * 2.0f, n, side, fwd, 5000.0f);
    EXPECT_NEAR(f.x, 1000.0f * fade, 0.05f);
    // Level ground: nothing to hold.
    EXPECT_EQ(localSurfaceForce(Vec3(0), Vec3(0, 1, 0), Vec3(1, 0, 0), fwd, 5000.0f), Vec2(0.0f));
}

// ---- round3 --------------------------------------------------------------------------------

TEST(VehicleRound3, RoundsToThreeDecimalsHalvesToEven) {
    struct Case {
        float in, out;
    } cases[] = {
        {0.0625f, 0.062f},  // 62.5 -> 62
        {0.1875f, 0.188f},  // 187.5 -> 188
        {0.3125f, 0.312f},  // 312.5 -> 312
        {-0.0625f, -0.062f}, {1.2344f, 1.234f},         {1.2346f, 1.235f}, {0.0004f, 0.0f},
        {-0.0004f, -0.0f},   {12345.6789f, 12345.679f}, {0.0f, 0.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(round3(c.in), c.out) << c.in;
    EXPECT_TRUE(std::isnan(round3(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(round3(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
    EXPECT_EQ(round3(3e38f), 3e38f);  // too big to scale: kept as it is
}

// ---- terrain -------------------------------------------------------------------------------

TEST(VehicleTerrainLookup, CellUnderAPointAndTheWaysItFails) {
    const Vec3 pos(10, 0, 20), size(100, 10, 50);
    struct Case {
        const char* what;
        Vec3 point;
        bool found;
        int x, z;
    } cases[] = {
        {"south-west corner", {10, 0, 20}, true, 0, 0},
        {"middle", {60, 3, 45}, true, 32, 16},
        {"just inside the far corner", {109.99f, 0, 69.99f}, true, 63, 31},
        {"east edge is outside", {110, 0, 20}, false, 0, 0},
        {"north edge is outside", {10, 0, 70}, false, 0, 0},
        {"a third of a cell west truncates to 0", {9.5f, 0, 20}, true, 0, 0},
        {"a whole cell west is a negative cell", {8, 0, 20}, false, 0, 0},
        {"south of the terrain", {50, 0, 0}, false, 0, 0},
        {"far away", {1e30f, 0, 1e30f}, false, 0, 0},
        {"not a number", {std::nanf(""), 0, 20}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto cell = terrainCell(c.point, pos, size, 64, 32);
        ASSERT_EQ(cell.has_value(), c.found);
        if (cell) {
            EXPECT_EQ(cell->x, c.x);
            EXPECT_EQ(cell->z, c.z);
        }
    }
    EXPECT_FALSE(terrainCell(Vec3(10, 0, 20), pos, Vec3(0, 10, 50), 64, 32));
    EXPECT_FALSE(terrainCell(Vec3(10, 0, 20), pos, size, 0, 32));
}

TEST(VehicleTerrainLookup, DominantTextureIsTheFirstLargestWeight) {
    struct Case {
        std::vector<float> weights;
        int expected;
    } cases[] = {
        {{}, -1},
        {{0, 0, 0}, 0},
        {{0.2f, 0.5f, 0.3f}, 1},
        {{0.5f, 0.5f}, 0},
        {{0.1f, 0.45f, 0.45f}, 1},
        {{1}, 0},
        {{0, 0, 1}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(dominantIndex(c.weights), c.expected);
}

}  // namespace
}  // namespace sky
