// The wheel's spin over one physics step: shared sub-step solves against every sub-step on
// its own, how far the answer moves with the sub-step count, and what the brake holds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/physics/WheelSpin.h"

namespace sky::test {

namespace {

// The car's wheel: 150 kg, 0.35 m, its default forward curve at standard stiffness.
const WheelFrictionCurve kCarCurve{1.0f, 1.5f, 1.5f, 1.0f, 1.5f};
constexpr float kInertia = 0.5f * 150.0f * 0.35f * 0.35f;
constexpr float kLoad = 4900.0f;  // N, a quarter of the car
constexpr float kStep = 0.02f;

struct SpinCase {
    const char* name;
    float omega;        // rad/s at the start
    float groundSpeed;  // m/s
    float motor, brake;
    bool inTheAir;
    float stiffness = 1.5f;
};

WheelSpinInputs inputs(const SpinCase& k, const TyreCurve& curve) {
    WheelSpinInputs in;
    in.omega = k.omega;
    in.inertia = kInertia;
    in.radius = 0.35f;
    in.damping = 0.75f;
    in.motor = k.motor;
    in.brake = k.brake;
    in.groundSpeed = k.groundSpeed;
    in.slipScale = std::max(std::fabs(k.groundSpeed), 0.5f);
    in.grip = k.inTheAir ? 0.0f : k.stiffness * kLoad;
    in.curve = &curve;
    return in;
}

const SpinCase kCases[] = {
    {"rolling_freely_at_60", 16.7f / 0.35f, 16.7f, 0, 0, false},
    {"cruising_under_torque", 16.7f / 0.35f * 1.004f, 16.7f, 250, 0, false},
    {"throttle_opened_at_60", 16.7f / 0.35f, 16.7f, 1300, 0, false},
    {"launch_from_rest", 0, 0, 3000, 0, false},
    {"throttle_lifted_at_120", 33.3f / 0.35f * 1.02f, 33.3f, 0, 0, false},
    {"braking_to_a_lock_at_90", 25.0f / 0.35f, 25.0f, 0, 20000, false},
    {"locked_and_held", 0, 25.0f, 0, 20000, false},
    {"parked_on_the_brake", 0, 0.01f, 0, 3000, false},
    {"reversing", -5.0f / 0.35f, -5.0f, -800, 0, false},
    {"wheelspin_on_ice", 30.0f, 2.0f, 5000, 0, false, 0.3f},
    {"at_400", 111.0f / 0.35f, 111.0f, 900, 0, false},
    {"in_the_air_driven", 20.0f, 0, 500, 0, true},
    {"in_the_air_braked", 30.0f, 0, 0, 5000, true},
};

}  // namespace

class WheelSpinCases : public ::testing::TestWithParam<SpinCase> {};

// Shared solves give every sub-step's answer: within a ten-thousandth of the grip on the
// force, the spin it makes over the step, and the same brake hold.
TEST_P(WheelSpinCases, SharedSolvesGiveTheAnswerOfEverySubStep) {
    const SpinCase& k = GetParam();
    const TyreCurve curve(kCarCurve);
    const WheelSpinInputs in = inputs(k, curve);
    const WheelSpinResult shared = integrateWheelSpin(in, kStep, 30);
    const WheelSpinResult each = integrateWheelSpin(in, kStep, 30, true);
    EXPECT_EQ(each.solves, 30);
    EXPECT_LE(shared.solves, 30);
    const float grip = std::max(in.grip, 1.0f);
    EXPECT_NEAR(shared.force, each.force, 1e-4f * grip) << k.name;
    // The force's error acting on the wheel for the whole step, with room for rounding.
    const float spinTolerance = 1e-4f * grip * in.radius * kStep / kInertia + 1e-5f;
    EXPECT_NEAR(shared.omega, each.omega, spinTolerance + 1e-6f * std::fabs(each.omega)) << k.name;
    EXPECT_NEAR(shared.turned, each.turned, spinTolerance * kStep + 1e-6f) << k.name;
    EXPECT_EQ(shared.held, each.held) << k.name;
    RecordProperty(std::string(k.name) + "_solves", shared.solves);
}

INSTANTIATE_TEST_SUITE_P(Wheel, WheelSpinCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WheelSpin, ASteadyWheelIsSolvedOnceAStepAndAKickedOneSubStepBySubStep) {
    const TyreCurve curve(kCarCurve);
    const WheelSpinResult rolling = integrateWheelSpin(inputs(kCases[0], curve), kStep, 30);
    EXPECT_EQ(rolling.solves, 1);
    const WheelSpinResult parked = integrateWheelSpin(inputs(kCases[7], curve), kStep, 30);
    EXPECT_TRUE(parked.held);
    EXPECT_EQ(parked.solves, 1);
    const WheelSpinResult launch = integrateWheelSpin(inputs(kCases[3], curve), kStep, 30);
    EXPECT_GT(launch.solves, 10);
}

// The exact line within each sub-step converges fast: 30 sub-steps are within a few
// thousandths of 3000, and a single one is far from both on a hard launch.
TEST(WheelSpin, FewerSubStepsConvergeOnTheSameSpin) {
    const TyreCurve curve(kCarCurve);
    const WheelSpinInputs in = inputs(kCases[3], curve);
    const WheelSpinResult fine = integrateWheelSpin(in, kStep, 3000, true);
    const WheelSpinResult thirty = integrateWheelSpin(in, kStep, 30);
    const WheelSpinResult one = integrateWheelSpin(in, kStep, 1);
    EXPECT_NEAR(thirty.omega, fine.omega, 0.005f * std::fabs(fine.omega));
    EXPECT_NEAR(thirty.force, fine.force, 0.005f * in.grip);
    EXPECT_GT(std::fabs(one.omega - fine.omega), 10.0f * std::fabs(thirty.omega - fine.omega));
}

// The brake never turns the wheel backwards and holds it against a smaller torque; against a
// larger one it lets go.
TEST(WheelSpin, TheBrakeStopsAndHoldsButNeverReverses) {
    const TyreCurve curve(kCarCurve);
    SpinCase k{"air", 10.0f, 0, 0, 400, true};
    WheelSpinInputs in = inputs(k, curve);
    float omega = in.omega;
    for (int s = 0; s < 50 && omega != 0.0f; ++s) {
        in.omega = omega;
        const WheelSpinResult r = integrateWheelSpin(in, kStep, 30);
        EXPECT_GE(r.omega, 0.0f);
        EXPECT_LT(r.omega, omega);
        omega = r.omega;
    }
    EXPECT_EQ(omega, 0.0f);
    in.omega = 0.0f;
    in.motor = 300.0f;
    EXPECT_TRUE(integrateWheelSpin(in, kStep, 30).held);
    in.motor = 500.0f;
    const WheelSpinResult free = integrateWheelSpin(in, kStep, 30);
    EXPECT_FALSE(free.held);
    EXPECT_GT(free.omega, 0.0f);
}

}  // namespace sky::test
