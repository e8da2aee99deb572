/*
 * Moves an obstacle by working out its pose afresh from elapsed time, never by adding to the last
 * pose, so errors don't build up. place() sets the pose for time zero and onFixedUpdate() the one
 * for each later step.
 */
#include "content/course/CourseMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace sky {

Vec3 CourseMover::positionAt(double seconds) const {
    // The floor on period prevents a division by zero.
    const double cycle = seconds / std::max(period, 0.05f) + phase;
    const auto wave = static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * cycle));
    switch (motion) {
        case Motion::Slide:
            // A travel of 5 swings 2.5 m to either side of origin, provided axis has unit length.
            return origin + axis * (travel * 0.5f * wave);
        case Motion::Lift:
            // Starts (phase 0) hidden, rises to its full height half a period later.
            return origin + kWorldUp * (travel * 0.5f *
                                        (1.0f - static_cast<float>(std::cos(
                                                    2.0 * 3.14159265358979323846 * cycle))));
        case Motion::Spin:
            return origin;
    }
    return origin;
}

Quat CourseMover::rotationAt(double seconds) const {
    if (motion != Motion::Spin) return AngleAxis(heading, kWorldUp);
    // Wrapped in double before narrowing, so the angle stays precise after a long run.
    const double turned = std::fmod(static_cast<double>(speed) * seconds, 360.0);
    return AngleAxis(heading + static_cast<float>(turned), kWorldUp);
}

void CourseMover::place() {
    transform().setPositionAndRotation(positionAt(0.0), rotationAt(0.0));
}

void CourseMover::onFixedUpdate() {
    ++steps_;
    const double t = static_cast<double>(steps_) * engine().time().fixedDeltaTime;
    transform().setPositionAndRotation(positionAt(t), rotationAt(t));
}

}  // namespace sky
