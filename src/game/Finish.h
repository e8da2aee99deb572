#pragma once
// The finish volume: when the car's centre object (tag "COM") enters it, the level's scene
// controller opens the finish screen (which stores the level as finished) and the crowd
// claps. The finish is final for the attempt: whenever the level is unpaused afterwards the
// next frame opens the finish screen again.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sky {

class ClapSound;
class RavoSceneController;

class Finish : public Component {
public:
    Ref<GameObject> control;  ///< carries the scene controller
    Ref<RavoSceneController> sceneController;
    bool finished = false;
    bool inFinishArea = false;
    Ref<ClapSound> clapSound;

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
    void onUpdate() override;

    template <class V>
    void fields(V& v) {
        v("control", control);
    }
};

}  // namespace sky
