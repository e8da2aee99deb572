/*
 * Checks the defaults of the car's driving records and how they are stored as JSON. save turns a
 * record into JSON, and expectRoundTrip loads that JSON into a default-built record and saves it
 * again, so equality is judged on the two JSON values and not on the members. The other tests look
 * at default values and stored key names directly, and the last gives loadRecord a partly wrong
 * document to see what changes and what is reported.
 */
#include <gtest/gtest.h>

#include "platform/core/Fields.h"
#include "vehicle/DrivingRecords.h"

namespace sky {
namespace {

Json save(auto& record) {
    WriteContext w;
    return writeFields(record, w);
}

TEST(VehicleTorqueAdjustment, FreshRecordHoldsTwelveCurvesAndTablesWhateverTheGearCount) {
    TorqueAdjustmentClass t;
    t.numberOfGears = 3;
    ASSERT_EQ(t.gearsArray.size(), 12u);
    ASSERT_EQ(t.minVelocityGears.size(), 12u);
    ASSERT_EQ(t.idealVelocityGears.size(), 12u);
    ASSERT_EQ(t.maxVelocityGears.size(), 12u);

    const auto& c1 = t.gearsArray[1].keys();
    ASSERT_EQ(c1.size(), 5u);
    const float times1[] = {-40, 0, 40, 50, 75}, values1[] = {0, 0.15f, 1, 1, 0};
    const float tangents[] = {0, 0.01f, 0.01f, -0.01f, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(c1[i].time, times1[i]);
        EXPECT_FLOAT_EQ(c1[i].value, values1[i]);
        EXPECT_FLOAT_EQ(c1[i].inTangent, tangents[i]);
        EXPECT_FLOAT_EQ(c1[i].outTangent, tangents[i]);
    }
    // The checked keys fit a shift of 20 per index. Curve 1 runs from -40 to 75, so curve 11 runs
    // from -40 + 10 * 20 = 160 to 75 + 10 * 20 = 275, and the first full value moves from 40 to 40
    // + 4 * 20 = 120 for curve 5.
    EXPECT_FLOAT_EQ(t.gearsArray[11].keys().front().time, 160.0f);
    EXPECT_FLOAT_EQ(t.gearsArray[11].keys().back().time, 275.0f);
    const auto& c0 = t.gearsArray[0].keys();
    ASSERT_EQ(c0.size(), 3u);
    EXPECT_FLOAT_EQ(c0[1].value, 0.75f);
    EXPECT_FLOAT_EQ(c0[1].outTangent, -0.04f);
    // The curve takes each key's value at the key's time.
    EXPECT_NEAR(t.gearsArray[5].evaluate(20 * 5 + 20), 1.0f, 1e-6f);
    EXPECT_EQ(t.maxVelocityGears.back(), 265);
}

TEST(VehicleAISettings, FreshRecordWantsToDriveButIsNotAllowed) {
    VehicleAISettings ai;
    EXPECT_TRUE(ai.AIIsActive);
    EXPECT_FALSE(ai._enableTheUseOfAI);
    EXPECT_FALSE(ai.AIisInControl);
}

TEST(VehicleDrivingRecords, StoredNamesAreTheScenesNames) {
    VehicleAISettings ai;
    // A stored name can differ from the member's: AIVerticalInput is written as _AIVerticalInput.
    const Json j = save(ai);
    for (const char* name : {"_enableTheUseOfAI", "AIIsActive", "_AIisInControl",
                             "_AIVerticalInput", "_AIHorizontalInput", "vehicleMaxSteerAngle"})
        EXPECT_TRUE(j.contains(name)) << name;
    // With the six names found, a size of six rules out an extra key.
    EXPECT_EQ(j.size(), 6u);

    TorqueAdjustmentClass t;
    const Json tj = save(t);
    EXPECT_EQ(tj["gearsArray"].size(), 12u);
    EXPECT_EQ(tj["maxVelocityKMh"], 200);
    EXPECT_EQ(tj["minVelocityGears"][3], 55);
}

template <class T>
void expectRoundTrip(T changed) {
    const Json j = save(changed);
    // loaded starts from the defaults, so each case changes a value first; an unchanged record
    // would match even if loading did nothing.
    T loaded;
    ReadContext ctx;
    ctx.file = "car.json";
    // A failed ASSERT leaves only this helper, so the calling test still goes on to its next
    // record.
    ASSERT_TRUE(loadRecord(j, loaded, ctx)) << (ctx.errors.empty() ? "" : ctx.errors[0]);
    EXPECT_TRUE(ctx.warnings.empty());
    EXPECT_EQ(save(loaded), j);
}

TEST(VehicleDrivingRecords, EveryRecordRoundTripsThroughJson) {
    VehicleSubstepsClass sub;
    sub.stepsBelowThreshold = 12;
    expectRoundTrip(sub);

    TorqueAdjustmentClass t;
    t.numberOfGears = 5;
    t.gearsArray[2].setKeys({{0, 2, 0, 0}, {10, 1, -0.5f, 0.25f}});
    t.idealVelocityGears[0] = 33;
    expectRoundTrip(t);

    VehicleAdjustmentClass va;
    va.vehicleMass = 1500;
    va.rpmCurve.setKeys({{0.85f, 850, 0, 0}, {3.65f, 7000, 0, 0}});
    expectRoundTrip(va);

    VolantSettingsClass st;
    st.rotationType = VolantSettingsClass::SelectRotation::RotationInY;
    st.maxAngle = 35;
    expectRoundTrip(st);

    VehicleBrakesClass br;
    br.ABS = false;
    expectRoundTrip(br);

    FuelAdjustmentClass fu;
    fu.startingFuel = 10;
    expectRoundTrip(fu);

    SuspensionAdjustmentClass su;
    su.vehicleCustomHeights = {0.4f, 0.1f};
    expectRoundTrip(su);

    VehiclePhysicsStabilizersClass sta;
    sta.stabilizeSlippage = 0.5f;
    expectRoundTrip(sta);

    VehicleAISettings ai;
    ai.AIVerticalInput = -0.5f;
    expectRoundTrip(ai);
}

TEST(VehicleDrivingRecords, PartialFileChangesOnlyWhatItNamesAndReportsTheRest) {
    VehicleBrakesClass br;
    ReadContext ctx;
    ctx.file = "car.json";
    const Json j = Json::parse(R"({"ABSForce": 0.5, "brakeSlowy": true, "ABS": "yes"})");
    // One bad value makes the result false, yet the good one is still applied: a failed load is
    // not rolled back.
    EXPECT_FALSE(loadRecord(j, br, ctx));
    EXPECT_FLOAT_EQ(br.ABSForce, 0.5f);
    EXPECT_TRUE(br.ABS);           // the wrongly typed value is refused, the default kept
    EXPECT_FALSE(br.brakeSlowly);  // the misspelt name is not guessed
    ASSERT_EQ(ctx.errors.size(), 1u);
    EXPECT_NE(ctx.errors[0].find("car.json: /ABS"), std::string::npos);
    ASSERT_EQ(ctx.warnings.size(), 1u);
    EXPECT_NE(ctx.warnings[0].find("/brakeSlowy"), std::string::npos);
}

}  // namespace
}  // namespace sky
