// The maths conventions every Part of the game relies on: Euler order and range, look-at with
// world up, clamped Lerp, Sign(0) = 1, halves rounding to even, and the keyframed curves.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Curve.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"

namespace sky {
namespace {

// Pins down the numeric behaviour of the math helpers, the seeded random generator and the
// keyframed curve by comparing their results with hand-worked values. Tables of cases drive the
// rotation suites: angles become a quaternion, which is either applied to an axis or read back as
// angles, and vectors are compared per component within an absolute tolerance. The curve suite
// builds its keys from an index and probes values, slopes and steps. Each test makes its own
// objects, so the tests can run in any order.
void expectVec(const Vec3& actual, const Vec3& expected, float tol = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

struct EulerCase {
    Vec3 euler;
    Vec3 local;     // a local axis...
    Vec3 expected;  // ...and where the rotation takes it
};

class EulerConvention : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerConvention, TurnsZThenXThenYAboutFixedAxes) {
    const auto& c = GetParam();
    expectVec(QuatFromEuler(c.euler) * c.local, c.expected);
}

// The two-angle rows prove the order. With {90, 90, 0}, X takes up (0, 1, 0) to forward (0, 0, 1),
// then Y takes that to right (1, 0, 0); Y first would leave up alone and end at (0, 0, 1).
INSTANTIATE_TEST_SUITE_P(
    Table, EulerConvention,
    ::testing::Values(EulerCase{{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},   // positive yaw turns right
                      EulerCase{{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // positive pitch looks down
                      EulerCase{
                          {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},  // positive roll lifts the right side
                      EulerCase{{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},  // X first, then Y
                      EulerCase{{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},  // Z first, then Y
                      EulerCase{{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},  // Z first, then X
                      EulerCase{{0, -90, 0}, {0, 0, 1}, {-1, 0, 0}},
                      EulerCase{{0, 180, 0}, {1, 0, 0}, {-1, 0, 0}}));

struct ReadBackCase {
    Vec3 in;
    Vec3 out;
};

class EulerReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(EulerReadBack, AnglesReadBackInZeroTo360) {
    Vec3 e = EulerFromQuat(QuatFromEuler(GetParam().in));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(e[i], 0.0f);
        // The upper bound is strict, so a full turn must read back as 0, as 370 reads back as 10.
        EXPECT_LT(e[i], 360.0f);
    }
    // The comparison does not wrap: an expected 0 that came back as 359.999 would fail. The
    // tolerance is in degrees and wider than the default to absorb the round trip through float
    // trigonometry.
    expectVec(e, GetParam().out, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, EulerReadBack,
                         ::testing::Values(ReadBackCase{{10, 20, 30}, {10, 20, 30}},
                                           ReadBackCase{{-10, -20, -30}, {350, 340, 330}},
                                           ReadBackCase{{0, 370, 0}, {0, 10, 0}},
                                           ReadBackCase{{45, 200, 5}, {45, 200, 5}},
                                           ReadBackCase{{0, 0, 0}, {0, 0, 0}},
                                           ReadBackCase{{-45, 0, 0}, {315, 0, 0}}));

struct LookCase {
    Vec3 direction;
    Vec3 euler;  // expected read-back
};

class LookAt : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookAt, PointsForwardAtTheTargetWithWorldUp) {
    const auto& c = GetParam();
    Quat q = LookRotation(c.direction);
    // Table directions need not be unit length, such as {0, 1, 1}, so the expected side is
    // normalised.
    expectVec(q * kWorldForward, glm::normalize(c.direction));
    // World up: the right axis stays level and the up axis never points down.
    EXPECT_NEAR((q * kWorldRight).y, 0.0f, 1e-5f);
    EXPECT_GE((q * kWorldUp).y, -1e-5f);
    // Positive pitch looks down, so the upward {0, 1, 1} is a pitch of -45, read back as 315.
    expectVec(EulerFromQuat(q), c.euler, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LookAt,
    ::testing::Values(LookCase{{0, 0, 1}, {0, 0, 0}}, LookCase{{1, 0, 0}, {0, 90, 0}},
                      LookCase{{0, 0, -1}, {0, 180, 0}}, LookCase{{-1, 0, 0}, {0, 270, 0}},
                      LookCase{{0, 1, 1}, {315, 0, 0}}, LookCase{{1, -1, 0}, {45, 90, 0}}));

// Here forward is parallel to world up, so their cross product gives no right axis. Only the
// direction and unit length are checked; the roll is left open.
TEST(LookAt, StraightUpOrDownStillGivesAValidRotation) {
    for (Vec3 d : {Vec3(0, 1, 0), Vec3(0, -1, 0)}) {
        Quat q = LookRotation(d);
        expectVec(q * kWorldForward, d);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    }
    // A zero direction must give exactly the identity, written with w first.
    EXPECT_EQ(LookRotation(Vec3(0)), Quat(1, 0, 0, 0));
}

TEST(MathHelpers, ConventionsAsTheGameUsesThem) {
    EXPECT_FLOAT_EQ(Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(Lerp(0, 10, -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(Lerp(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(Sign(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(Sign(-0.0f), 1.0f);
    // Even the tiniest negative counts as negative; there is no dead zone around zero.
    EXPECT_FLOAT_EQ(Sign(-1e-30f), -1.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3.0f);
    // A full step would reach 12, so the result stops at the target.
    EXPECT_FLOAT_EQ(MoveTowards(9, 10, 3), 10.0f);
    EXPECT_FLOAT_EQ(MoveTowards(0, -10, 3), -3.0f);
    // The range may run downwards: (5.5 - 10) / (1 - 10) = 0.5. In the next check the ratio is
    // about 1.11 and is clamped to 1.
    EXPECT_FLOAT_EQ(InverseLerp(10, 1, 5.5f), 0.5f);
    EXPECT_FLOAT_EQ(InverseLerp(10, 1, 0.0f), 1.0f);
    // Equal ends would divide by zero; the result must be 0.
    EXPECT_FLOAT_EQ(InverseLerp(3, 3, 7.0f), 0.0f);
    EXPECT_FLOAT_EQ(Clamp01(-2), 0.0f);
    for (auto [in, out] : {std::pair{2.5f, 2.0f},
                           {3.5f, 4.0f},
                           {-2.5f, -2.0f},
                           {0.5f, 0.0f},
                           {1.5f, 2.0f},
                           {2.6f, 3.0f}})
        EXPECT_FLOAT_EQ(RoundHalfEven(in), out) << in;
    // The signed shortest way round: 350 to 10 crosses 360 and gives +20, not -340.
    EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20.0f);
    EXPECT_FLOAT_EQ(Repeat360(-0.0001f) < 360.0f, true);
}

TEST(MathHelpers, RotationLerpClampsAndStaysNormalised) {
    Quat a = QuatFromEuler({0, 0, 0}), b = QuatFromEuler({0, 90, 0});
    expectVec(EulerFromQuat(RotationLerp(a, b, 2.0f)), {0, 90, 0}, 1e-3f);
    expectVec(EulerFromQuat(RotationLerp(a, b, 0.5f)), {0, 45, 0}, 1e-3f);
    // -b is the same rotation as b with its signs flipped, so its dot product with a is negative.
    // A plain blend of the two would be shorter than 1 without renormalising.
    EXPECT_NEAR(glm::length(RotationLerp(a, -b, 0.3f)), 1.0f, 1e-5f);
}

TEST(RandomNumbers, ASeedRepeatsAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        float x = a.range(-0.4f, 0.4f);
        EXPECT_EQ(x, b.range(-0.4f, 0.4f));
        EXPECT_GE(x, -0.4f);
        EXPECT_LE(x, 0.4f);
        // c shares the bounds but not the seed; one differing draw in the whole loop is enough.
        if (x != c.range(-0.4f, 0.4f)) differs = true;
        int k = a.range(0, 3);
        // The result is dropped, but the draw keeps b in step with a, so the next pair of floats
        // can still match.
        b.range(0, 3);
        EXPECT_GE(k, 0);
        // Integer ranges leave out the top, giving 0 to 2 here, while the float check above
        // accepts both ends.
        EXPECT_LT(k, 3);
    }
    EXPECT_TRUE(differs);
}

// The default gear curves of the car: curve 0 and curve k = 1..11 (key = time, value,
// tangent used both in and out).
AnimationCurve gearCurve(int k) {
    auto key = [](float t, float v, float tan) { return Keyframe{t, v, tan, tan}; };
    if (k == 0) return AnimationCurve({key(0, 1.4f, 0), key(30, 0.75f, -0.04f), key(55, 0, 0)});
    // Every key is placed relative to b, so each curve has the same shape 20 later than the one
    // before. For k = 1 the keys lie at -40, 0, 40, 50 and 75.
    float b = 20.0f * static_cast<float>(k);
    return AnimationCurve({key(b - 60, 0, 0), key(b - 20, 0.15f, 0.01f), key(b + 20, 1, 0.01f),
                           key(b + 30, 1, -0.01f), key(b + 55, 0, 0)});
}

class GearCurves : public ::testing::TestWithParam<int> {};

TEST_P(GearCurves, TakeEachKeysValueAndMoveSmoothlyBetween) {
    AnimationCurve c = gearCurve(GetParam());
    const auto& keys = c.keys();
    for (const auto& k : keys) EXPECT_FLOAT_EQ(c.evaluate(k.time), k.value) << k.time;
    // Clamped outside the keys.
    EXPECT_FLOAT_EQ(c.evaluate(keys.front().time - 100), keys.front().value);
    EXPECT_FLOAT_EQ(c.evaluate(keys.back().time + 100), keys.back().value);
    // Smooth: no jumps, and the slope on both sides of a key matches its tangent.
    const float h = 1e-3f;
    // Slopes are one-sided differences over h, taken only where a segment exists on that side. The
    // 2e-3 tolerance is well below the smallest non-zero tangent, 0.01, so a flattened or swapped
    // tangent fails.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto& k = keys[i];
        if (i > 0) {
            EXPECT_NEAR((c.evaluate(k.time) - c.evaluate(k.time - h)) / h, k.inTangent, 2e-3f);
        }
        if (i + 1 < keys.size()) {
            EXPECT_NEAR((c.evaluate(k.time + h) - c.evaluate(k.time)) / h, k.outTangent, 2e-3f);
        }
    }
    float prev = c.evaluate(keys.front().time);
    for (float t = keys.front().time; t <= keys.back().time; t += 0.25f) {
        float v = c.evaluate(t);
        // The bound allows a slope of 0.08. The steepest segment falls from 1 to 0 over 25, about
        // 0.01 per sample on average, which leaves room for its steeper middle.
        EXPECT_LT(std::fabs(v - prev), 0.02f) << t;
        prev = v;
    }
}

// Range leaves out its end, so the index runs from 0 to 11.
INSTANTIATE_TEST_SUITE_P(AllTwelve, GearCurves, ::testing::Range(0, 12));

TEST(Curve, EmptySingleAndUnsortedKeys) {
    EXPECT_EQ(AnimationCurve().evaluate(3), 0.0f);
    // A single key holds its value at every time, before it as well as after.
    EXPECT_EQ(AnimationCurve({{1, 5, 0, 0}}).evaluate(-3), 5.0f);
    // Keys are given latest first; evaluation must still treat the one at time 0 as the start.
    AnimationCurve c({{10, 1, 0, 0}, {0, 0, 0, 0}});
    EXPECT_FLOAT_EQ(c.evaluate(0), 0.0f);
    EXPECT_FLOAT_EQ(c.evaluate(5), 0.5f);  // zero tangents: the Hermite midpoint
    // NaN fails every ordered comparison, so no segment contains it. The result must still be a
    // finite 0, which is also the earliest key's value.
    EXPECT_FLOAT_EQ(c.evaluate(std::nanf("")), 0.0f);
}

}  // namespace
}  // namespace sky
