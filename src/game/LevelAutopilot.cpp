#include "game/LevelAutopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

Vec3 flat(const Vec3& v) {
    return Vec3(v.x, 0.0f, v.z);
}

}  // namespace

void LevelAutopilot::onStart() {
    if (!car) car.reset(getComponent<RavoVehicleController>());
}

float LevelAutopilot::along(int i, const Vec3& p) const {
    const Vec3 a = flat(route[static_cast<std::size_t>(i)].position);
    const Vec3 d = flat(route[static_cast<std::size_t>(i) + 1].position) - a;
    const float len2 = glm::dot(d, d);
    return len2 > 1e-6f ? glm::dot(flat(p) - a, d) / len2 : 1.0f;
}

Vec3 LevelAutopilot::pointAhead(int from, const Vec3& p, float distance) const {
    // From the car's own place on its segment, `distance` on along the route; past its end
    // the aim runs on in the last segment's direction, so the car keeps going straight.
    const int last = static_cast<int>(route.size()) - 1;
    Vec3 at = flat(p);
    for (int i = from; i < last; ++i) {
        const Vec3 b = flat(route[static_cast<std::size_t>(i) + 1].position);
        const Vec3 a = flat(route[static_cast<std::size_t>(i)].position);
        if (i == from) at = a + (b - a) * Clamp(along(i, p), 0.0f, 1.0f);
        const float left = glm::distance(at, b);
        if (left >= distance) return at + (b - at) * (distance / std::max(left, 1e-6f));
        distance -= left;
        at = b;
    }
    const Vec3 a = flat(route[static_cast<std::size_t>(std::max(last - 1, 0))].position);
    const Vec3 b = flat(route[static_cast<std::size_t>(last)].position);
    const Vec3 dir = glm::length(b - a) > 1e-6f ? glm::normalize(b - a) : kWorldForward;
    return at + dir * distance;
}

float LevelAutopilot::speedAhead(const Vec3& p, float speedMs) const {
    // The slowest the car may go now to be down to every target ahead by the time it gets
    // there, braking at `braking`; looked at as far as the car needs to stop.
    float wished = route[static_cast<std::size_t>(segment_)].speedKMh / 3.6f;
    const float reach = speedMs * speedMs / (2.0f * braking) + 10.0f;
    float distance =
        glm::length(flat(route[static_cast<std::size_t>(segment_) + 1].position) - flat(p));
    for (std::size_t i = static_cast<std::size_t>(segment_) + 1;
         i < route.size() && distance < reach; ++i) {
        const float v = route[i].speedKMh / 3.6f;
        wished = std::min(wished, std::sqrt(v * v + 2.0f * braking * distance));
        if (i + 1 < route.size())
            distance += glm::length(flat(route[i + 1].position) - flat(route[i].position));
    }
    return wished * 3.6f;
}

void LevelAutopilot::onUpdate() {
    RavoVehicleController* c = car.get();
    if (!c) return;
    VehicleAISettings& ai = c->AISettings;
    if (route.size() < 2) {
        ai.AIIsActive = false;
        ai.AIVerticalInput = 0.0f;
        ai.AIHorizontalInput = 0.0f;
        return;
    }
    ai.AIIsActive = true;
    const Vec3 own = c->transform().position();
    // On to the next segment once the car is past the end of its own; never back, so a
    // route that crosses itself is followed in its order.
    const int last = static_cast<int>(route.size()) - 2;
    while (segment_ < last && along(segment_, own) >= 1.0f) ++segment_;

    const float speedMs = c->KMh / 3.6f;
    aim_ = pointAhead(segment_, own, lookAhead + lookAheadPerMs * speedMs);
    const Vec3 fwd = c->transform().forward();
    const Vec3 heading(fwd.x, 0.0f, fwd.z);
    Vec3 toAim = aim_ - flat(own);
    toAim = glm::length(toAim) > 1e-6f ? glm::normalize(toAim) : heading;
    const float a = SignedAngle(toAim, heading, kWorldUp);
    // The car publishes its largest steer angle once the AI holds it; until then the AI
    // has nothing to scale by and keeps the wheel straight.
    const float maxSteer = ai.vehicleMaxSteerAngle;
    ai.AIHorizontalInput = maxSteer > 0.0f ? Clamp(-a / maxSteer, -1.0f, 1.0f) : 0.0f;

    wishedKMh_ = speedAhead(own, speedMs);
    // Full pedal well below the wished speed, easing off near it, the brake above it.
    ai.AIVerticalInput = Clamp((wishedKMh_ - c->KMh) / 8.0f, -1.0f, 1.0f);
}

}  // namespace sky
