/*
 * Restarts the level through the scene controller on "ControlGravi", either when RestartScene is
 * called or when this object's animator ends the state named in afterState.
 */
#include "game/Restart.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Animator.h"
#include "scene/RavoSceneController.h"

namespace sky {

void Restart::onStart() {
    // Without a state name no listener is added, and only a direct call restarts the level.
    if (afterState.empty()) return;
    Animator* animator = getComponent<Animator>();
    if (!animator) {
        Log::error(gameObject().name() + ": no animator to restart the level after \"" +
                   afterState + "\"");
        return;
    }
    const auto token = lifeToken();
    animator->onStateEnd.addListener([this, token](const std::string& state) {
        // The token is checked first, because afterState belongs to this component and must not be
        // read once it is gone.
        if (token->alive && state == afterState) RestartScene();
    });
}

void Restart::RestartScene() {
    GameObject* control = engine().find("ControlGravi");
    RavoSceneController* controller =
        control ? control->getComponent<RavoSceneController>() : nullptr;
    if (!controller) {
        Log::error(gameObject().name() +
                   ": the level has no scene controller on \"ControlGravi\" to restart it");
        return;
    }
    controller->Mobile_Restart();
}

}  // namespace sky
