/*
 * Fills a new TorqueAdjustmentClass with its default torque curves and speed tables.
 */
#include "vehicle/DrivingRecords.h"

namespace sky {
namespace {

Keyframe key(float time, float value, float tangent) {
    return {time, value, tangent, tangent};
}

}  // namespace

// Twelve curves and tables whatever numberOfGears is, so a designer can add gears without
// inventing their bands.
TorqueAdjustmentClass::TorqueAdjustmentClass() {
    gearsArray.reserve(kGearTables);
    gearsArray.emplace_back(
        std::vector<Keyframe>{key(0, 1.4f, 0), key(30, 0.75f, -0.04f), key(55, 0, 0)});
    for (int k = 1; k < kGearTables; ++k) {
        // Each later curve is the same shape moved 20 further along the axis. For k = 1, c is 20,
        // so the keys sit at -40, 0, 40, 50 and 75, with the value 1 at 40, which is also gear 2's
        // ideal speed.
        const float c = 20.0f * static_cast<float>(k);
        gearsArray.emplace_back(std::vector<Keyframe>{key(c - 60, 0, 0), key(c - 20, 0.15f, 0.01f),
                                                      key(c + 20, 1, 0.01f), key(c + 30, 1, -0.01f),
                                                      key(c + 55, 0, 0)});
    }
    minVelocityGears = {0, 15, 35, 55, 75, 95, 115, 135, 155, 175, 195, 215};
    idealVelocityGears = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220, 240};
    maxVelocityGears = {45, 65, 85, 105, 125, 145, 165, 185, 205, 225, 245, 265};
}

}  // namespace sky
