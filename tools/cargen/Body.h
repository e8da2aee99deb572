#pragma once
// The car's body as profile curves along its length (plan width, sill, shoulder, roof line,
// glass lines, wheel arches) and the shell lofted through cross-sections made from them. The
// same curves place the lamps, grille and plates on the surface, so they follow its shape.
#include <vector>

#include "MeshBuilder.h"

namespace cargen {

/// A smooth curve through (x, y) keys that never overshoots them (monotone cubic).
class Curve {
public:
    Curve(std::initializer_list<vec2> keys);
    float operator()(float x) const;

private:
    std::vector<vec2> k_;
    std::vector<float> m_;
};

struct CarSize {
    float frontZ = 2.1f;  ///< m, the nose
    float rearZ = -2.1f;  ///< m, the tail
    float halfWidth = 0.9f;
    float wheelBase = 2.6f;
    float wheelY = 0.325f;  ///< m, wheel centres at rest
    float archRadius = 0.43f;
    float wellInnerX = 0.5f;  ///< m, inner wall of the wheel wells
};

class BodyShape {
public:
    explicit BodyShape(const CarSize& size = {});

    const CarSize& size() const { return s_; }
    float bottom(float z) const;
    float shoulder(float z) const;  ///< top of the lower body (beltline, hood, tail)
    float roof(float z) const;      ///< top of the glasshouse; the shoulder outside the cab
    float planWidth(float z) const;
    /// Top of the wheel-well opening at z (the bottom where there is no wheel).
    float arch(float z) const;
    /// Half width of the side skin at height y.
    float sideX(float z, float y) const;
    float glassBaseX(float z) const;
    float glassTopX(float z) const;

    /// A point on the car's end face (front or rear) at height y, `s` metres from the middle
    /// along the outline: across the flat end, then round the corner and back along the side.
    /// Negative s: the left side.
    vec3 endPoint(bool front, float s, float y) const;
    /// The outward normal there.
    vec3 endNormal(bool front, float s, float y) const;
    /// A point on the side skin (right side; x < 0 mirrors).
    vec3 sidePoint(float z, float y, bool left = false) const;

    /// Half cross-section at z, from the bottom centre round the right side to the top
    /// centre (kRingPoints points).
    static constexpr int kRingPoints = 25;
    std::vector<vec2> ring(float z) const;

private:
    CarSize s_;
    Curve shoulder_, roof_, glassTop_;
};

/// The painted shell with its windows, wheel wells, shut lines, grille, plates and tail
/// pipe; sub-mesh i uses material i (see CarMaterials.h).
MeshBuilder BuildBody(const BodyShape& body);

/// Lamp glass on an end of the car: a patch of the end surface between outline distances
/// s0..s1 and heights y0..y1, lifted off the body, on both sides (mirrored) when `pair`.
MeshBuilder EndLamp(const BodyShape& body, bool front, float s0, float s1, float y0, float y1,
                    int material, bool pair = true);

}  // namespace cargen
