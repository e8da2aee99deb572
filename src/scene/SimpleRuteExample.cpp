#include "scene/SimpleRuteExample.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace sky {

void SimpleRuteExample::onUpdate() {
    if (positions.empty()) return;
    const int n = static_cast<int>(positions.size());
    // A stored index past the list (the list was shortened) restarts at the first point.
    if (index < 0 || index >= n) index = 0;
    const Vec3& goal = positions[static_cast<std::size_t>(index)];
    const float step = engine().time().deltaTime * moveSpeed;
    const Vec3 p = MoveTowards(transform().position(), goal, step);
    transform().setPosition(p);
    if (glm::distance(p, goal) < 0.1f) index = index + 1 < n ? index + 1 : 0;
}

}  // namespace sky
