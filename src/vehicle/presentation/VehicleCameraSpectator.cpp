#include "vehicle/presentation/VehicleCameraSpectator.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using State = RavoVehicleController::ControlState;

bool playerDrives(const RavoVehicleController* c) {
    return c && !c->isDestroyed() && c->_vehicleState == State::isPlayer;
}

}  // namespace

bool VehicleCameraSpectator::aPlayerIsAbout(const RavoVehicleController& watched) const {
    if (playerDrives(&watched)) return true;
    const RavoSceneController* scene = watched._sceneController.get();
    if (!scene) return false;
    if (const GameObject* onFoot = scene->player.get(); onFoot && onFoot->activeInHierarchy())
        return true;
    for (const Ref<GameObject>& v : scene->vehicles)
        if (const GameObject* o = v.get();
            o && playerDrives(o->getComponent<RavoVehicleController>()))
            return true;
    return false;
}

void VehicleCameraSpectator::standAside() {
    RavoVehicleController* c = car.get();
    if (watching_ && c && !c->isDestroyed() && !playerDrives(c)) c->EnableCameras(-1);
    watching_ = false;
}

void VehicleCameraSpectator::onLateUpdate() {
    RavoVehicleController* c = car.get();
    if (!c || c->isDestroyed() || !c->gameObject().activeInHierarchy()) {
        watching_ = false;
        return;
    }
    auto& list = c->_cameras.cameras;
    if (list.empty()) return;
    if (aPlayerIsAbout(*c)) {
        // A player driving the watched car moves its cameras himself; any other player is
        // seen through his own view.
        if (playerDrives(c))
            watching_ = false;
        else
            standAside();
        return;
    }
    const int count = static_cast<int>(list.size());
    if (c->indexCamera < 0 || c->indexCamera >= count) c->indexCamera = 0;
    const GameObject* current = list[static_cast<std::size_t>(c->indexCamera)]._camera.get();
    // The car switches its cameras off whenever its driver changes (the AI taking over, a
    // driver leaving): switched back on, the camera is put in its place again at once.
    if (!watching_ || (current && !current->activeSelf())) c->EnableCameras(c->indexCamera);
    watching_ = true;
    // Held still while the game is stopped, as the car's own camera update is.
    if (engine().time().timeScale > 0.02f) c->CamerasManager();
}

void VehicleCameraSpectator::onDisable() {
    standAside();
}

}  // namespace sky
