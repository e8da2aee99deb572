#pragma once
// The autopilot of a level built from its file: it drives the car on its own object along
// the course's route, a point some way ahead of the car on the route for the wheel, and the
// route's target speeds for the pedal, slowing in time for a slower stretch ahead. It drives
// only through the car's AI settings, the way any outside driver must, and reads nothing but
// the simulation, so a run of a level repeats exactly.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"

namespace sky {

class RavoVehicleController;

class LevelAutopilot : public Component {
public:
    struct Point {
        Vec3 position{0.0f};
        float speedKMh = 0.0f;  ///< km/h from this point on
    };
    std::vector<Point> route;
    Ref<RavoVehicleController> car;  ///< the car on the same object when left empty
    float lookAhead = 7.0f;          ///< m of route ahead of the car aimed at, at rest
    float lookAheadPerMs = 0.45f;    ///< m more for each m/s of speed
    float braking = 5.0f;            ///< m/s², the slowing counted on ahead of a slower stretch

    /// The route point the car is past (the start of the segment it is on).
    int segment() const { return segment_; }
    /// The point aimed at and the speed wished, last frame.
    const Vec3& aim() const { return aim_; }
    float wishedKMh() const { return wishedKMh_; }

    void onStart() override;
    void onUpdate() override;

private:
    /// Where along segment `i` (0 … 1) the point `p` lies, seen from above.
    float along(int i, const Vec3& p) const;
    Vec3 pointAhead(int from, const Vec3& p, float distance) const;
    float speedAhead(const Vec3& p, float speedMs) const;

    int segment_ = 0;
    Vec3 aim_{0.0f};
    float wishedKMh_ = 0.0f;
};

}  // namespace sky
