#pragma once
// The walking first-person player: a capsule on a rigid body that walks, runs and jumps on
// whatever it stands on, turns with the look input and tilts its head camera within a
// limit. It reads the keyboard and mouse axes, or the two on-screen sticks below its camera
// in the touch schemes. Getting in and out of cars is the scene controller's business; this
// component only makes itself the controller's player and steps aside while somebody drives.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"
#include "scene/Joystick.h"

namespace sky {

class RavoSceneController;

class RavoRigidbodyController : public Component {
public:
    float walkSpeed = 3.0f;   ///< m/s
    float runSpeed = 6.0f;    ///< m/s, while LeftShift is held
    float jumpForce = 5.0f;   ///< m/s, upward speed a jump gives
    float sensMouseX = 5.0f;  ///< degrees of turn per physics step per unit of look input
    float sensMouseY = 5.0f;  ///< pitch rate per unit of vertical look input
    float maxAngle = 50.0f;   ///< degrees, largest head pitch up or down

    Ref<RavoSceneController> sceneControllerRavo;
    Ref<Joystick> joystickMoveFPS, joystickRotateFPS;  ///< the on-screen move and look sticks
    Ref<GameObject> cameraFPS;                         ///< the head camera
    Ref<Rigidbody> ravo_Rigidbody;
    bool isGrounded = false;  ///< a contact was reported since the last physics step
    float yRot = 0;           ///< degrees, head pitch
    float moveInputRavoForward = 0, moveInputRavoSide = 0;
    float rotateInputRavox = 0, rotateInputRavoy = 0;
    bool foundTheSceneController = false;

    template <class V>
    void fields(V& v) {
        v("walkSpeed", walkSpeed);
        v("runSpeed", runSpeed);
        v("jumpForce", jumpForce);
        v("sensMouseX", sensMouseX);
        v("sensMouseY", sensMouseY);
        v("maxAngle", maxAngle);
    }

    /// Shows the two sticks exactly when the controller's scheme is a touch scheme.
    void EnableControls();

    void onAwake() override;
    void onEnable() override;
    void onUpdate() override;
    void onFixedUpdate() override;
    void onLateUpdate() override;
    void onCollisionEnter(const Collision& c) override;
    void onCollisionStay(const Collision& c) override;

    /// The player's hands were found (the camera and both sticks); false makes it inert.
    bool configured() const { return configured_; }

private:
    void findController();
    bool touchScheme() const;
    static bool shown(const Joystick* j);
    bool configured_ = false;
};

}  // namespace sky
