#pragma once
// The volume that encloses the playable area. When the car's centre object leaves it, a
// restart of the level begins: the screen fades out (whose end restarts the level) and the
// car's sounds fade away. Coming back inside does not cancel it. While a restart is under
// way the scene controller refuses to pause.
#include "game/LevelExit.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Animator;

class OutOfMap : public Component {
public:
    Ref<Animator> animator;  ///< the fade overlay's
    Ref<GameObject> car;
    Ref<GameObject> sceneController;
    float engineVolume = 0, wheelImpactVolume = 0, collisionVolume = 0;
    bool restartInProgress = false;

    void onStart() override;
    void onTriggerExit(Collider& other) override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("animator", animator);
        v("car", car);
        v("sceneController", sceneController);
    }

private:
    LevelExitFade fade_;
};

}  // namespace sky
