#pragma once
// What the main menu shows behind its panels: the player's car on a round stage that turns
// slowly, under a key light, a cool rim light and a warm fill, in a dark studio. The car is
// the game's own (the model, the stored paint and text it brings); it stands parked, held
// by a kinematic body, and turns with the stage.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/RenderSettings.h"

namespace sky {

class GameObject;

class MenuStage : public Component {
public:
    float turnSpeed = 9.0f;        ///< degrees per second, about world up
    float stageRadius = 3.4f;      ///< m
    float cameraDistance = 10.5f;  ///< m from the car's middle
    float cameraHeight = 2.6f;     ///< m above the stage
    /// The car sits right of the middle, clear of the main panel's buttons.
    float carOffset = 2.3f;  ///< m to the camera's right

    /// The car standing on the stage (null when it could not be made).
    GameObject* car() const { return car_.get(); }
    float angle() const { return angle_; }

    void onAwake() override;
    void onUpdate() override;
    void onDestroy() override;

    template <class V>
    void fields(V& v) {
        v("turnSpeed", turnSpeed);
        v("stageRadius", stageRadius);
        v("cameraDistance", cameraDistance);
        v("cameraHeight", cameraHeight);
        v("carOffset", carOffset);
    }

private:
    void place();

    Ref<GameObject> car_;
    Ref<GameObject> turntable_;
    float angle_ = 200.0f;  // degrees: the car shows its front three-quarter first
    bool restoreLook_ = false;
    RenderSettings savedLook_;
};

}  // namespace sky
