#pragma once
// A death zone (water, a pit): when the car's centre object enters it, the level's restart
// begins as when leaving the outer volume, under the outer volume's flag.
#include "game/LevelExit.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class Animator;
class OutOfMap;

class DeathOfMap : public Component {
public:
    Ref<Animator> animator;
    Ref<GameObject> car;
    Ref<GameObject> sceneController;
    float engineVolume = 0, wheelImpactVolume = 0, collisionVolume = 0;
    Ref<OutOfMap> outOfMap;  ///< the level's outer volume, whose restart flag is shared

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("animator", animator);
        v("car", car);
        v("sceneController", sceneController);
        v("outOfMap", outOfMap);
    }

private:
    LevelExitFade fade_;
};

}  // namespace sky
