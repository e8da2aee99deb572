/*
 * Drives a first-person walker from a rigid body, a head camera and two input sources. onAwake
 * gathers the camera, body, capsule and sticks, and without the camera or either stick the later
 * callbacks return at once. From then on onUpdate samples sticks or keyboard and mouse into shared
 * input fields, onFixedUpdate turns them into velocity, jump and yaw, and onLateUpdate turns the
 * vertical look into head pitch. Collision callbacks raise the grounded flag, which each physics
 * step uses and then clears.
 */
#include "scene/RavoRigidbodyController.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

// Both paths are looked up from the walker's own transform, so renaming an object along them
// leaves the walker unconfigured.
constexpr const char* kMoveStick = "Camera/Canvas/JoystickMFPS";
constexpr const char* kLookStick = "Camera/Canvas/JoystickRFPS";
constexpr float kOwnGravity = 10.0f;  ///< m/s², the walker falls by its own pull
constexpr float kHeadHeight = 1.55f;  ///< m above the feet

}  // namespace

void RavoRigidbodyController::onAwake() {
    gameObject().setTag("Player");

    Camera* head = getComponent<Camera>();
    if (!head) head = gameObject().getComponentInChildren<Camera>(true);
    if (!head) {
        Log::error(gameObject().name() +
                   ": the walking player needs a camera on its object or below it");
        return;
    }
    cameraFPS.reset(&head->gameObject());
    // A camera on the walker's own object is left where it is, since moving it would move the
    // walker.
    if (&head->gameObject() != &gameObject()) {
        head->transform().setLocalPosition(Vec3(0.0f, kHeadHeight, 0.0f));
        head->transform().setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
    head->gameObject().setTag("MainCamera");

    // The body and its capsule are the walker's own: they are set here, whatever an object
    // brought, so every level's player walks alike.
    Rigidbody* body = getComponent<Rigidbody>();
    if (!body) body = &gameObject().addComponent<Rigidbody>();
    // Contacts must not topple the capsule; yaw is written through the transform in onFixedUpdate
    // instead.
    body->setFreezeRotation(true);
    // onFixedUpdate applies its own downward force, so engine gravity on top would pull twice.
    body->setUseGravity(false);
    body->setMass(15.0f);
    body->setContinuousCollisionDetection(true);
    body->setInterpolation(true);
    ravo_Rigidbody.reset(body);
    CapsuleCollider* capsule = getComponent<CapsuleCollider>();
    if (!capsule) capsule = &gameObject().addComponent<CapsuleCollider>();
    capsule->setHeight(1.6f);
    capsule->setRadius(0.35f);
    capsule->setDirection(CapsuleCollider::Direction::Y);
    // Half the 1.6 m height, which puts the capsule's bottom at the object's origin, the feet.
    capsule->setCenter(Vec3(0.0f, 0.8f, 0.0f));

    for (auto [path, stick] :
         {std::pair{kMoveStick, &joystickMoveFPS}, std::pair{kLookStick, &joystickRotateFPS}}) {
        Transform* t = transform().find(path);
        Joystick* j = t ? t->gameObject().getComponent<Joystick>() : nullptr;
        if (!j) {
            Log::error(gameObject().name() + ": no Joystick at '" + path +
                       "'; the walking player stays still");
            return;
        }
        stick->reset(j);
    }
    // Set last, after the camera and both sticks are found, because the other callbacks take it as
    // leave to run.
    configured_ = true;
    findController();
}

void RavoRigidbodyController::findController() {
    RavoSceneController* c = RavoSceneController::findInScene(engine());
    sceneControllerRavo.reset(c);
    foundTheSceneController = c != nullptr;
}

// Looks the controller up again on every enable, so a reference from an earlier enable is not
// relied on. An empty player slot is claimed, but one already filled is left alone.
void RavoRigidbodyController::onEnable() {
    if (!configured_) return;
    findController();
    if (RavoSceneController* c = sceneControllerRavo.get()) {
        if (!c->player) c->player.reset(&gameObject());
        const RavoVehicleController* v = c->vehicleCode.get();
        if (v && v->_vehicleState == RavoVehicleController::ControlState::isPlayer) {
            // Somebody drives: the walker is in the car.
            gameObject().setActive(false);
            return;
        }
    }
    EnableControls();
}

// Any scheme but windows counts as touch; with no controller the walker falls back to keyboard and
// mouse.
bool RavoRigidbodyController::touchScheme() const {
    const RavoSceneController* c = sceneControllerRavo.get();
    return c && c->selectControls != RavoSceneController::ControlType::windows;
}

bool RavoRigidbodyController::shown(const Joystick* j) {
    return j && j->isActiveAndEnabled();
}

void RavoRigidbodyController::EnableControls() {
    if (!sceneControllerRavo) return;
    const bool touch = touchScheme();
    for (Joystick* j : {joystickMoveFPS.get(), joystickRotateFPS.get()})
        if (j) j->gameObject().setActive(touch);
}

void RavoRigidbodyController::onUpdate() {
    if (!configured_) return;
    Joystick* move = joystickMoveFPS.get();
    Joystick* look = joystickRotateFPS.get();
    if (touchScheme()) {
        // Compares before switching, so a scheme changed during play is picked up without setting
        // the sticks' state every frame.
        if (!shown(move) || !shown(look)) EnableControls();
        moveInputRavoForward = move ? move->joystickVertical : 0.0f;
        moveInputRavoSide = move ? move->joystickHorizontal : 0.0f;
        rotateInputRavox = look ? look->joystickHorizontal : 0.0f;
        rotateInputRavoy = look ? look->joystickVertical : 0.0f;
        return;
    }
    if (shown(move) || shown(look)) EnableControls();
    const Input* in = engine().system<Input>();
    moveInputRavoForward = in ? in->getAxis("Vertical") : 0.0f;
    moveInputRavoSide = in ? in->getAxis("Horizontal") : 0.0f;
    rotateInputRavox = in ? in->getAxis("Mouse X") : 0.0f;
    rotateInputRavoy = in ? in->getAxis("Mouse Y") : 0.0f;
}

void RavoRigidbodyController::onCollisionEnter(const Collision&) {
    isGrounded = true;
}

// Needed beside the enter callback: the flag is cleared every physics step, and a walker standing
// still gets no new enter.
void RavoRigidbodyController::onCollisionStay(const Collision&) {
    isGrounded = true;
}

void RavoRigidbodyController::onFixedUpdate() {
    Rigidbody* body = ravo_Rigidbody.get();
    if (!configured_ || !body) return;
    const Input* in = engine().system<Input>();
    if (isGrounded) {
        const float s = in && in->getKey(KeyCode::LeftShift) ? runSpeed : walkSpeed;
        const Vec3 dir =
            transform().transformDirection(Vec3(moveInputRavoSide, 0.0f, moveInputRavoForward));
        // The force covers the gap between wanted and present velocity. At 3 m/s, reversing from
        // -3 to 3 needs a change of 6 but gets 3, so it takes two steps. Vertical speed is left to
        // the jump and the fall.
        const Vec3 v = body->velocity();
        // At most one speed's worth of change per step: the walker turns and stops briskly
        // but never snaps faster than it can walk.
        body->addForce(Vec3(Clamp(s * dir.x - v.x, -s, s), 0.0f, Clamp(s * dir.z - v.z, -s, s)),
                       ForceMode::VelocityChange);
        // Replaces the upward speed instead of adding to it, so a jump does not stack on a rise
        // already under way. At 5 m/s against a pull of 10 m/s² it peaks near 1.25 m.
        if (in && in->getKeyDown(KeyCode::Space)) {
            const Vec3 now = body->velocity();
            body->setVelocity(Vec3(now.x, jumpForce, now.z));
        }
    }
    const float yaw = transform().localEulerAngles().y;
    transform().setLocalEulerAngles(Vec3(0.0f, yaw + rotateInputRavox * sensMouseX, 0.0f));
    // Scaled by mass so that the fall is 10 m/s² whatever the body weighs: 150 N for 15 kg.
    body->addForce(Vec3(0.0f, -kOwnGravity * body->mass(), 0.0f));
    // Cleared after use, so the next step walks or jumps only if a contact is reported in between.
    isGrounded = false;
}

void RavoRigidbodyController::onLateUpdate() {
    if (!configured_) return;
    // The factor 50 cancels a 0.02 s frame: one unit of input at sensitivity 5 then adds 5
    // degrees.
    yRot += rotateInputRavoy * sensMouseY * engine().time().deltaTime * 50.0f;
    yRot = Clamp(yRot, -maxAngle, maxAngle);
    // A camera sharing the walker's object is not pitched, as that would tilt the body and
    // overwrite its yaw.
    if (GameObject* head = cameraFPS.get())
        if (head != &gameObject()) head->transform().setLocalEulerAngles(Vec3(-yRot, 0.0f, 0.0f));
}

}  // namespace sky
