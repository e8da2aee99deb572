#pragma once
// A moving obstacle of the course: a kinematic body that slides to and fro across the road,
// rises out of it and sinks back, or turns about its middle. It is moved in physics steps
// from a count of its own steps, so its motion repeats exactly from run to run and a car
// pushed by it is pushed the same way every time.
#include <array>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Fields.h"
#include "platform/core/MathUtil.h"

namespace sky {

class CourseMover : public Component {
public:
    enum class Motion { Slide, Lift, Spin };

    Motion motion = Motion::Slide;
    Vec3 origin{
        0.0f};  ///< world position: middle of a slide, lowest point of a lift, axis of a spin
    Vec3 axis{1.0f, 0.0f, 0.0f};  ///< world direction of a slide
    float travel = 5.0f;          ///< m, a slide end to end, a lift's rise
    float period = 4.0f;          ///< s for a full cycle
    float phase = 0.0f;           ///< 0 … 1 of a cycle at the start
    float speed = 60.0f;          ///< degrees per second, a spin
    float heading = 0.0f;         ///< degrees about up, its turn at the start

    template <class V>
    void fields(V& v) {
        v("motion", motion);
        v("origin", origin);
        v("axis", axis);
        v("travel", travel, Range{0, 1000});
        v("period", period, Range{0.05, 1000});
        v("phase", phase, Range{0, 1});
        v("speed", speed, Range{-3600, 3600});
        v("heading", heading);
    }

    /// Its pose `seconds` after the start.
    Vec3 positionAt(double seconds) const;
    Quat rotationAt(double seconds) const;
    /// Puts it where it stands at the start.
    void place();

    void onFixedUpdate() override;

private:
    long long steps_ = 0;
};

constexpr std::array<std::string_view, 3> enumNames(CourseMover::Motion) {
    return {"Slide", "Lift", "Spin"};
}

}  // namespace sky
