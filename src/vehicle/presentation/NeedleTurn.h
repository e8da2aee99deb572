#pragma once
// A dashboard needle turns about one axis from its rest angles. Its rotation is
// QuatFromEuler of those angles, a product of three single-axis turns; the two that stay
// at rest are kept here, so a frame works out only the one that turns. The product is
// formed in the same order, so the rotation is the same to the last bit.
#include "platform/core/MathUtil.h"

namespace sky {

class NeedleTurn {
public:
    /// QuatFromEuler(rest + angle on the needle's axis: Z, or else Y).
    Quat rotation(const Vec3& rest, bool aboutZ, float angle) {
        if (!(known_ && rest == rest_ && aboutZ == aboutZ_)) {
            rest_ = rest;
            aboutZ_ = aboutZ;
            known_ = true;
            if (aboutZ) {
                first_ = AngleAxis(rest.y, kWorldUp) * AngleAxis(rest.x, kWorldRight);
            } else {
                first_ = AngleAxis(rest.x, kWorldRight);
                last_ = AngleAxis(rest.z, kWorldForward);
            }
        }
        if (aboutZ) return first_ * AngleAxis(rest.z + angle, kWorldForward);
        return AngleAxis(rest.y + angle, kWorldUp) * first_ * last_;
    }

private:
    bool known_ = false, aboutZ_ = true;
    Vec3 rest_{0.0f};
    Quat first_{1, 0, 0, 0}, last_{1, 0, 0, 0};
};

}  // namespace sky
