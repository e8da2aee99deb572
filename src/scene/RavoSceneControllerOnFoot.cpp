// Getting in and out of vehicles on foot: the enter/exit request of the frame step, the
// door obstacle test, the short lock after each hand-over and the periodic check for the
// "press to enter" hint. Only levels with an on-foot player use any of it.
#include <glm/geometric.hpp>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Text.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

constexpr float kNoDoor = std::numeric_limits<float>::infinity();

/// The distance from `from` to the nearest door of `v`; infinite for a vehicle without doors.
float nearestDoor(const RavoVehicleController& v, const Vec3& from) {
    float best = kNoDoor;
    for (const auto& door : v.doorPosition)
        if (const GameObject* d = door.get())
            best = std::min(best, glm::distance(from, d->transform().position()));
    return best;
}

}  // namespace

bool RavoSceneController::CheckObstacles(const Transform& door) const {
    PhysicsWorld* world = engine().system<PhysicsWorld>();
    return world && !world->overlapSphere(door.position(), 0.4f).empty();
}

void RavoSceneController::enterExitStep(bool inside) {
    const bool request = commandKeyDown(Controls::Command::enterEndExit) || enterAndExitBoolMobile;
    if (!request || blockedInteraction || !player ||
        !controls.keyEnabled(Controls::Command::enterEndExit))
        return;  // a touch request stays set until it can be carried out
    const Vec3 at = player->transform().position();

    if (vehicles.size() > 1) {
        if (inside) {
            exitProcedure();
            return;
        }
        // The nearest door of any active vehicle; ties go to the earlier vehicle, and the
        // first vehicle's first door is the one to beat.
        int best = -1;
        float bestDistance = kNoDoor;
        if (const RavoVehicleController* first = vehicleAt(0);
            first && !first->doorPosition.empty())
            if (const GameObject* d = first->doorPosition.front().get()) {
                best = 0;
                bestDistance = glm::distance(at, d->transform().position());
            }
        for (int i = 0; i < static_cast<int>(vehicles.size()); ++i) {
            const RavoVehicleController* v = vehicleAt(i);
            if (!v || !v->gameObject().activeInHierarchy()) continue;
            for (const auto& door : v->doorPosition) {
                const GameObject* d = door.get();
                if (!d) continue;
                const float distance = glm::distance(at, d->transform().position());
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
        }
        RavoVehicleController* chosen = vehicleAt(best);
        if (chosen && nearestDoor(*chosen, at) < minDistance) {
            currentVehicle = best;
            enterProcedure(*chosen);
        } else {
            enterAndExitBoolMobile = false;
        }
        return;
    }

    RavoVehicleController* only = vehicleCode.get();
    if (!only || !only->gameObject().activeInHierarchy()) return;
    if (inside) {
        exitProcedure();
    } else if (nearestDoor(*only, at) < minDistance) {
        enterProcedure(*only);
    } else {
        enterAndExitBoolMobile = false;
    }
}

void RavoSceneController::enterProcedure(RavoVehicleController& v) {
    v.EnterInVehicle(true);
    if (player) player->setActive(false);
    lockInteraction();
}

void RavoSceneController::exitProcedure() {
    RavoVehicleController* v = vehicleCode.get();
    if (!v || !player) return;
    v->ExitTheVehicle();
    // Out by the first free door; with every door blocked, above the first one.
    const GameObject* firstDoor = nullptr;
    const GameObject* freeDoor = nullptr;
    for (const auto& door : v->doorPosition) {
        const GameObject* d = door.get();
        if (!d) continue;
        if (!firstDoor) firstDoor = d;
        if (!CheckObstacles(d->transform())) {
            freeDoor = d;
            break;
        }
    }
    Vec3 out = v->transform().position() + kWorldUp * 3.0f;  // a car without doors
    if (freeDoor)
        out = freeDoor->transform().position();
    else if (firstDoor)
        out = firstDoor->transform().position() + kWorldUp * 3.0f;
    player->transform().setPosition(out);
    player->setActive(true);
    lockInteraction();
}

void RavoSceneController::lockInteraction() {
    blockedInteraction = true;
    enterAndExitBoolMobile = false;
    startRoutine(WaitToInteract());
}

Routine RavoSceneController::WaitToInteract() {
    co_await seconds(0.7f);
    blockedInteraction = false;
}

void RavoSceneController::hintStep(bool inside) {
    if (!player || enterAndExitTextBool) return;
    enterAndExitTextBool = true;
    startRoutine(WaitToCheckDistance(inside));
}

Routine RavoSceneController::WaitToCheckDistance(bool isInsideTheCar) {
    interactBool = false;
    bool show = false;
    if (!isInsideTheCar && player) {
        const Vec3 at = player->transform().position();
        for (int i = 0; i < static_cast<int>(vehicles.size()); ++i) {
            const RavoVehicleController* v = vehicleAt(i);
            if (!v || !v->isActiveAndEnabled()) continue;
            if (nearestDoor(*v, at) < minDistance) interactBool = true;
        }
        show = interactBool && pressKeyUI && selectControls == ControlType::windows;
    }
    if (Text* hint = enterOrExitVehicleText.get()) hint->setEnabled(show);
    co_await seconds(0.2f);
    enterAndExitTextBool = false;
}

}  // namespace sky
