#include "scene/RavoAIFollowTargetExample.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void RavoAIFollowTargetExample::onStart() {
    _AILogicComponent.reset(getComponent<RavoVehicleController>());
}

void RavoAIFollowTargetExample::onUpdate() {
    RavoVehicleController* car = _AILogicComponent.get();
    if (!car) return;
    VehicleAISettings& ai = car->AISettings;
    Transform* target = _target.get();
    if (!target) {
        ai.AIIsActive = false;
        ai.AIVerticalInput = 0.0f;
        ai.AIHorizontalInput = 0.0f;
        return;
    }
    ai.AIIsActive = true;

    const Vec3 own = transform().position();
    const Vec3 goal = target->position();
    Vec3 toTarget(goal.x - own.x, 0.0f, goal.z - own.z);
    const float flat = glm::length(toTarget);
    toTarget = flat > 1e-6f ? toTarget / flat : Vec3(0.0f);
    const Vec3 fwd = transform().forward();
    const Vec3 heading(fwd.x, 0.0f, fwd.z);
    const float a = SignedAngle(toTarget, heading, kWorldUp);
    // The car publishes its largest steer angle once the AI holds it; until then the AI
    // has nothing to scale by and keeps the wheel straight.
    const float maxSteer = ai.vehicleMaxSteerAngle;
    ai.AIHorizontalInput = maxSteer > 0.0f ? Clamp(-a / maxSteer, -1.0f, 1.0f) : 0.0f;

    vehicleCurrentSpeed = car->KMh;
    // Standing on the target itself reads as "very close", not as a division by zero.
    const float distance = std::max(glm::distance(own, goal), 1e-3f);
    speedToFollow = vehicleSpeedKMh - 10.0f / distance;

    const float dt = engine().time().deltaTime;
    if (vehicleCurrentSpeed < speedToFollow - 2.5f)
        logicAiVerticalInput = Clamp(logicAiVerticalInput + dt * 0.25f, -1.0f, 1.0f);
    else if (vehicleCurrentSpeed < speedToFollow)
        logicAiVerticalInput = 0.0f;
    else
        logicAiVerticalInput = Clamp(logicAiVerticalInput - dt * 0.25f, -1.0f, 1.0f);
    ai.AIVerticalInput = logicAiVerticalInput;
}

}  // namespace sky
