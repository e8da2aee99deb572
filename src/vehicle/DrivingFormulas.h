#pragma once
// The car's formulas that need no scene: gear bands and shift points, the steer angle, the
// differential, the tyre-slip forces, the contact-plane helpers and the terrain lookup.
// The controller calls these with its live values; the unit tests call them with tables.
#include <optional>
#include <vector>

#include "platform/core/MathUtil.h"
#include "vehicle/DrivingRecords.h"

namespace sky {

/// Rounds to three decimals in double precision, halves to even, back to float. The
/// contact-plane speeds go through it so that sub-millimetre noise reads as zero.
float round3(float x);

// ---- gears ---------------------------------------------------------------------------------

/// Speed band and shift reference of one forward gear, km/h (tables x speedOfGear).
struct GearBand {
    float lo = 0;
    float hi = 0;
    float ideal = 0;
};
/// The band of gear `gear` (1 … ); neutral and reverse use first gear's band. A table
/// shorter than the gear asked for yields its last entry, an empty one zero.
GearBand gearBand(const TorqueAdjustmentClass& torque, int gear);
/// Above this speed the automatic gearbox leaves `gear` upwards (ideal + 17.5 x s).
float upshiftSpeed(const TorqueAdjustmentClass& torque, int gear);
/// Below this speed the automatic gearbox leaves `gear` downwards (ideal - 20 x s).
float downshiftSpeed(const TorqueAdjustmentClass& torque, int gear);
/// Torque factor of curve `index` at `kmh` (the curve's time axis is km/h / speedOfGear);
/// 0 for a missing curve.
float gearCurveFactor(const TorqueAdjustmentClass& torque, int index, float kmh);

// ---- steering and differential ------------------------------------------------------------

/// Steer angle in degrees for a steering position in -1 … 1, limited by speed and with the
/// counter-steer assist, from the body velocity and the car's forward and right axes.
float steerAngleOptimized(float input, const Vec3& velocity, const Vec3& forward, const Vec3& right,
                          const VolantSettingsClass& steering);

/// Torque factors of the right and left driven wheels: the outer wheels of a turn get more.
struct DifferentialFactors {
    float right = 1;
    float left = 1;
};
DifferentialFactors differentialFactors(float steerDemand, float steerAngleDegrees,
                                        float differentialInfluence);

// ---- tyre-slip forces ---------------------------------------------------------------------

struct TireSlipInputs {
    float vs = 0;  ///< m/s, sideways contact-plane speed (rounded)
    float vf = 0;  ///< m/s, forward contact-plane speed (rounded)
    float fs = 0;  ///< N, sideways slope-holding force
    float kmh = 0;
    float maxVelocityKMh = 200;
    float bodySpeed = 0;  ///< m/s, |body velocity|
    float mass = 2000;    ///< kg
    float hitSidewaysSlip = 0;
    float verticalInput = 0;
    float steerDemand = 0;          ///< volantDir_horizontalInput
    float springStiffness = 45000;  ///< N/m
    float localSurfaceForce = 1;
    float brakeTorque = 0;  ///< N·m on the wheel
    float hitForce = 0;     ///< N, suspension force on the contact
    float gravityY = -9.81f;
    float sprungMass = 500;  ///< kg
    float step = 0.02f;      ///< s
    float tireSlipsFactor = 1;
};
struct TireSlipResult {
    Vec2 tireSL{0.0f};  ///< (sideways speed, slide measure) x tireSlipsFactor
    Vec2 tireFO{0.0f};  ///< (sideways force, forward force) N x tireSlipsFactor
};
TireSlipResult tireSlips(const TireSlipInputs& in);

/// Contact-plane velocity (sideways, forward) of a contact, each rounded by round3.
Vec2 wheelLocalVelocity(const Vec3& pointVelocity, const Vec3& normal, const Vec3& sideways,
                        const Vec3& forward);
/// The part of the supporting force along the slope (sideways, forward); only at low
/// contact speed, fading out between squared speeds 1 and 10.
Vec2 localSurfaceForce(const Vec3& pointVelocity, const Vec3& normal, const Vec3& sideways,
                       const Vec3& forward, float hitForce);

// ---- terrain ------------------------------------------------------------------------------

struct TerrainCell {
    int x = 0;
    int z = 0;
};
/// The texture-map cell under a world point: the integer part (towards zero) of the point's
/// place on the terrain times the map size. None outside the map, for a negative cell and
/// for degenerate terrain data.
std::optional<TerrainCell> terrainCell(const Vec3& point, const Vec3& terrainPosition,
                                       const Vec3& terrainSize, int mapWidth, int mapHeight);
/// Index of the largest weight (the first of equal ones; 0 when all are 0); -1 for none.
int dominantIndex(const std::vector<float>& weights);

}  // namespace sky
