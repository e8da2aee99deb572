/*
 * Computes the tyre force factor and its slope from a slip value, and supplies the default curves.
 * The combined overload repeats the formulas of the two single ones, so a change to one must be
 * made in all three.
 */
#include "platform/physics/WheelTypes.h"

#include <algorithm>
#include <cmath>

namespace sky {

// The rising part is a parabola with its top at the extremum (zero slope there, so the peak
// is a plateau the tyre can hold); the falling part a smoothstep down to the asymptote.
float WheelFrictionCurve::evaluate(float slip) const {
    const float s = std::fabs(slip);
    // The floor keeps s / e defined when extremumSlip is zero or negative.
    const float e = std::max(extremumSlip, 1e-4f);
    if (s <= e) {
        const float u = 1.0f - s / e;
        return extremumValue * (1.0f - u * u);
    }
    // Puts the end of the fall past e even if the fields are out of order, so a - e can divide.
    const float a = std::max(asymptoteSlip, e + 1e-4f);
    if (s >= a) return asymptoteValue;
    const float t = (s - e) / (a - e);
    return extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
}

// The derivative is taken over |slip|, so its sign does not flip for negative slip. With the
// forward defaults, slip 0.2 gives 2 * (1 - 0.5) / 0.4 = 2.5.
float WheelFrictionCurve::slope(float slip) const {
    const float s = std::fabs(slip);
    const float e = std::max(extremumSlip, 1e-4f);
    if (s <= e) return 2.0f * extremumValue * (1.0f - s / e) / e;
    const float a = std::max(asymptoteSlip, e + 1e-4f);
    if (s >= a) return 0.0f;
    const float t = (s - e) / (a - e);
    return (asymptoteValue - extremumValue) * 6.0f * t * (1.0f - t) / (a - e);
}

void WheelFrictionCurve::evaluate(float slip, float& value, float& slopeOut) const {
    const float s = std::fabs(slip);
    const float e = std::max(extremumSlip, 1e-4f);
    if (s <= e) {
        const float u = 1.0f - s / e;
        value = extremumValue * (1.0f - u * u);
        slopeOut = 2.0f * extremumValue * u / e;
        return;
    }
    const float a = std::max(asymptoteSlip, e + 1e-4f);
    if (s >= a) {
        value = asymptoteValue;
        slopeOut = 0.0f;
        return;
    }
    const float t = (s - e) / (a - e);
    value = extremumValue + (asymptoteValue - extremumValue) * t * t * (3.0f - 2.0f * t);
    slopeOut = (asymptoteValue - extremumValue) * 6.0f * t * (1.0f - t) / (a - e);
}

// The values follow the field order: extremum slip and value, asymptote slip and value, stiffness.
WheelFrictionCurve defaultForwardFriction() {
    return {0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
}
WheelFrictionCurve defaultSidewaysFriction() {
    return {0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
}

}  // namespace sky
