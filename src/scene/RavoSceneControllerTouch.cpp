// The touch command handlers and their wiring, which touch controls are shown for the car
// being driven, and the on-screen steering wheel.
#include <array>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "scene/Joystick.h"
#include "scene/RavoButton.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

using Command = Controls::Command;

// Switches the whole object that carries the component, not the component's own enabled flag. An
// empty reference is skipped, so a level may lack any of these controls.
template <class T>
void showObject(const Ref<T>& ref, bool on) {
    if (T* c = ref.get()) c->gameObject().setActive(on);
}
// For a Ref<GameObject> the compiler prefers this plain overload to the template, so controls held
// as objects, such as androidInputVolant, are switched directly.
void showObject(const Ref<GameObject>& ref, bool on) {
    if (GameObject* o = ref.get()) o->setActive(on);
}

}  // namespace

// ---- handlers -----------------------------------------------------------------------------

bool RavoSceneController::touchAllowed(Command c) const {
    // The gate in front of the command handlers. SetVoidsOnMobileButtons turns buttonEnabled off
    // for a command without a button.
    return !error && controls.buttonEnabled(c);
}

// Null has two meanings here, a command that is not allowed or no vehicle driven by the player, so
// a handler needs just one test before it acts.
RavoVehicleController* RavoSceneController::touchTarget(Command c) const {
    return touchAllowed(c) ? drivenByPlayer() : nullptr;
}

// The new mode also decides which buttons belong on screen: EnableOrDisableButtons shows the gear
// and hand brake buttons only while automaticGears is false.
void RavoSceneController::Mobile_ManualOrAutoGearsButton() {
    if (RavoVehicleController* v = touchTarget(Command::manualOrAutoGears))
        v->automaticGears = !v->automaticGears;
}

void RavoSceneController::Mobile_IncreasedGearButton() {
    // No test of the gear mode: the button is hidden with an automatic box.
    if (RavoVehicleController* v = touchTarget(Command::increasedGear)) shiftUp(*v);
}

void RavoSceneController::Mobile_DecreasedGearButton() {
    if (RavoVehicleController* v = touchTarget(Command::decreasedGear)) shiftDown(*v);
}

void RavoSceneController::Mobile_FlashesRightAlertButton() {
    if (RavoVehicleController* v = touchTarget(Command::flashesRightAlert)) rightIndicator(*v);
}

void RavoSceneController::Mobile_FlashesLeftAlertButton() {
    if (RavoVehicleController* v = touchTarget(Command::flashesLeftAlert)) leftIndicator(*v);
}

void RavoSceneController::Mobile_MainLightsButton() {
    if (RavoVehicleController* v = touchTarget(Command::mainLightsInput)) mainLightsCycle(*v);
}

void RavoSceneController::Mobile_ExtraLightsButton() {
    if (RavoVehicleController* v = touchTarget(Command::extraLightsInput))
        v->extraLightsOn = !v->extraLightsOn;
}

void RavoSceneController::Mobile_HeadLightsButton() {
    if (RavoVehicleController* v = touchTarget(Command::headlightsInput))
        v->headlightsOn = !v->headlightsOn;
}

void RavoSceneController::Mobile_WarningLightsButton() {
    if (RavoVehicleController* v = touchTarget(Command::warningLightsInput)) hazardLights(*v);
}

// Needs no vehicle, so it asks touchAllowed and not touchTarget. The name was stored by
// InitializeUI.
void RavoSceneController::Mobile_ReloadSceneButton() {
    if (touchAllowed(Command::reloadScene)) engine().loadScene(sceneName);
}

// Flips the same pause flag as Mobile_Pause, but sets the time scale itself and opens no screen.
void RavoSceneController::Mobile_PauseButton() {
    if (!touchAllowed(Command::pause)) return;
    pause = !pause;
    engine().setTimeScale(pause ? 0.0f : 1.0f);
}

void RavoSceneController::Mobile_StartTheVehicleButton() {
    RavoVehicleController* v = touchTarget(Command::startTheVehicle);
    // While youCanCall is false the press is dropped, not kept for later.
    if (v && v->youCanCall) engineCommand(*v, true, false);
}

// Asks touchAllowed because a player on foot drives no vehicle. The flag is only a request:
// enterExitStep reads it, leaves it set during the lock after a hand-over, and clears it when no
// door is near enough.
void RavoSceneController::Mobile_EnterAndExitButton() {
    // The frame step carries the request out once nothing holds it back.
    if (touchAllowed(Command::enterEndExit) && !enterAndExitBoolMobile)
        enterAndExitBoolMobile = true;
}

// Sets the flag and does not toggle it, so a second press cannot cancel the first.
void RavoSceneController::Mobile_HornButton() {
    if (RavoVehicleController* v = touchTarget(Command::hornInput)) v->hornIsOn = true;
}

// Works as a latch: one tap puts the brake on, the next takes it off.
void RavoSceneController::Mobile_HandBrakeButton() {
    if (RavoVehicleController* v = touchTarget(Command::handBrakeInput))
        v->handBrakeTrue = !v->handBrakeTrue;
}

void RavoSceneController::Mobile_SwitchingCamerasInputButton() {
    if (RavoVehicleController* v = touchTarget(Command::switchingCameras)) nextCamera(*v);
}

void RavoSceneController::Mobile_ChangeSuspensionHeightInputButton() {
    RavoVehicleController* v = touchTarget(Command::changeSuspensionHeight);
    // With no custom heights there is nothing to step to, so nextHeight is not called.
    // EnableOrDisableButtons hides the button on the same condition.
    if (v && !v->_suspension.vehicleCustomHeights.empty()) nextHeight(*v);
}

// ---- wiring -------------------------------------------------------------------------------

void RavoSceneController::SetVoidsOnMobileButtons() {
    // The listeners keep this reference and ask it again at each click, so they call the
    // controller only if it can still be reached.
    Ref<RavoSceneController> self(this);
    // The action is a plain function pointer, so only lambdas without captures fit; the controller
    // reaches them as the argument.
    auto wire = [&self](const Ref<Button>& button, void (*act)(RavoSceneController&)) {
        Button* b = button.get();
        if (!b) return;
        // A fresh event drops whatever the scene file had put on the button.
        b->onClick = {};
        b->onClick.addListener([self, act] {
            if (RavoSceneController* c = self.get()) act(*c);
        });
    };
    // The screens' buttons first. Next and the music switch belong with the level
    // progression and the music, and are wired where those are built.
    auto pauseScreen = [](RavoSceneController& c) { c.Mobile_Pause(false); };
    auto restart = [](RavoSceneController& c) { c.Mobile_Restart(); };
    auto quit = [](RavoSceneController& c) { c.Mobile_Quit(); };
    wire(buttonPause, pauseScreen);
    wire(buttonRestart, restart);
    // InitializeUI calls wireScreenButtons after this method, and that replaces this listener with
    // one that notes the reason "stuck" before restarting. In the opposite order the note would be
    // lost.
    wire(buttonStuckRestart, restart);
    wire(buttonQuit, quit);
    wire(buttonResume, pauseScreen);
    wire(buttonFinishMenu, quit);
    wire(buttonFinishRestart, restart);

    using Handler = void (RavoSceneController::*)();
    // Indexed by command number, so the order must match Controls::command(i). A swapped pair
    // still compiles and wires the wrong actions, and a missing entry leaves a null pointer at the
    // end of the table.
    static constexpr std::array<Handler, Controls::kCommandCount> handlers = {
        &RavoSceneController::Mobile_ManualOrAutoGearsButton,
        &RavoSceneController::Mobile_IncreasedGearButton,
        &RavoSceneController::Mobile_DecreasedGearButton,
        &RavoSceneController::Mobile_FlashesRightAlertButton,
        &RavoSceneController::Mobile_FlashesLeftAlertButton,
        &RavoSceneController::Mobile_MainLightsButton,
        &RavoSceneController::Mobile_ExtraLightsButton,
        &RavoSceneController::Mobile_HeadLightsButton,
        &RavoSceneController::Mobile_WarningLightsButton,
        &RavoSceneController::Mobile_ReloadSceneButton,
        &RavoSceneController::Mobile_PauseButton,
        &RavoSceneController::Mobile_StartTheVehicleButton,
        &RavoSceneController::Mobile_EnterAndExitButton,
        &RavoSceneController::Mobile_HornButton,
        &RavoSceneController::Mobile_HandBrakeButton,
        &RavoSceneController::Mobile_SwitchingCamerasInputButton,
        &RavoSceneController::Mobile_ChangeSuspensionHeightInputButton,
    };
    for (int i = 0; i < Controls::kCommandCount; ++i) {
        Controls::Binding b = controls.binding(Controls::command(i));
        Button* button = b.button.get();
        if (!button) {
            b.buttonEnabled = false;  // an unwired command's handler stays inert
            continue;
        }
        // Clearing first also keeps a repeated wiring from stacking listeners: with two of them, a
        // toggle such as the hand brake would flip twice and end where it began.
        button->onClick = {};
        const Handler h = handlers[static_cast<std::size_t>(i)];
        button->onClick.addListener([self, h] {
            if (RavoSceneController* c = self.get()) (c->*h)();
        });
    }
}

// ---- which touch controls show ------------------------------------------------------------

void RavoSceneController::EnableOrDisableButtons(bool insideInCar) {
    const bool touch = touchScheme();
    const RavoVehicleController* v = insideInCar ? vehicleCode.get() : nullptr;
    // True only with a vehicle at hand, so each "inside &&" below also guards the use of v after
    // it.
    const bool inside = insideInCar && v;

    for (int i = 0; i < Controls::kCommandCount; ++i) {
        const Command c = Controls::command(i);
        Controls::Binding b = controls.binding(c);
        if (!b.button) continue;
        // Hidden unless a case says otherwise, which covers a scheme without touch and a disabled
        // command.
        bool on = false;
        if (touch && b.buttonEnabled) {
            switch (c) {
                case Command::manualOrAutoGears:
                case Command::startTheVehicle:
                    on = inside;
                    break;
                case Command::increasedGear:
                case Command::decreasedGear:
                case Command::handBrakeInput:
                    on = inside && !v->automaticGears;
                    break;
                case Command::flashesRightAlert:
                case Command::flashesLeftAlert:
                case Command::warningLightsInput:
                    on = inside && v->kelt_useWarningOrFlashingLights;
                    break;
                case Command::mainLightsInput:
                    on = inside && v->kelt_useMainLights;
                    break;
                case Command::headlightsInput:
                    on = inside && v->kelt_useHeadLights;
                    break;
                case Command::extraLightsInput:
                    on = inside && v->kelt_useExtraLights;
                    break;
                case Command::reloadScene:
                case Command::pause:
                    on = true;
                    break;
                case Command::enterEndExit:
                    // Shown on foot and in the car alike, since the same button serves for getting
                    // in and out.
                    on = static_cast<bool>(player);
                    break;
                case Command::hornInput:
                    on = inside && !v->_sounds.hornSound.empty();
                    break;
                case Command::switchingCameras:
                    // A single camera leaves nothing to switch to, so the button needs at least
                    // two.
                    on = inside && v->_cameras.cameras.size() > 1;
                    break;
                case Command::changeSuspensionHeight:
                    on = inside && !v->_suspension.vehicleCustomHeights.empty();
                    break;
            }
        }
        showObject(b.button, on);
    }

    // The driving controls, by scheme and by the kind of the current camera: orbiting
    // cameras (1) and head-look cameras (2) take a look stick, orbiting ones zoom.
    const int k = v ? v->cameraTypeIndice : 0;
    const bool looks = k == 1 || k == 2;
    const bool joystickScheme = selectControls == ControlType::mobileJoystick;
    const bool buttonScheme = selectControls == ControlType::mobileButton;
    const bool wheelScheme = selectControls == ControlType::mobileVolant;
    // This includes inside, so v is not null wherever pedals is true. The joystick scheme gets no
    // pedals.
    const bool pedals = inside && (buttonScheme || wheelScheme);
    showObject(joystickMove, inside && joystickScheme);
    showObject(joystickRotate, inside && joystickScheme && looks);
    // The look stick of the button and wheel schemes; joystickRotate is the one for the joystick
    // scheme, so the two do not show together.
    showObject(joystickCamera, pedals && looks && !v->_cameras.cameras.empty());
    showObject(buttonScrollUp, inside && touch && k == 1);
    showObject(buttonScrollDown, inside && touch && k == 1);
    // Left and right give way to the wheel: in a car under mobileVolant the up and down buttons
    // and the wheel show, but not these two.
    showObject(buttonLeft, inside && buttonScheme);
    showObject(buttonRight, inside && buttonScheme);
    showObject(buttonUp, pedals);
    showObject(buttonDown, pedals);
    showObject(androidInputVolant, inside && wheelScheme);
}

// ---- the on-screen steering wheel ---------------------------------------------------------

void RavoSceneController::InitEventsSystem() {
    GameObject* graphic = androidInputVolant.get();
    if (!graphic) return;
    EventTrigger* trigger = graphic->getComponent<EventTrigger>();
    // An existing trigger is reused. The listeners are added without clearing, so a second call
    // would register the handlers again.
    if (!trigger) trigger = &graphic->addComponent<EventTrigger>();
    Ref<RavoSceneController> self(this);
    using Handler = void (RavoSceneController::*)(PointerEventData&);
    auto add = [&](EventTriggerType type, Handler h) {
        // The listener outlives this call, so it copies self and h; only the outer helper may
        // capture by reference.
        trigger->add(type).addListener([self, h](PointerEventData& e) {
            if (RavoSceneController* c = self.get()) (c->*h)(e);
        });
    };
    add(EventTriggerType::PointerDown, &RavoSceneController::PressEvent);
    add(EventTriggerType::Drag, &RavoSceneController::DragEvent);
    add(EventTriggerType::PointerUp, &RavoSceneController::ReleaseEvent);
}

void RavoSceneController::UpdateRect() {
    RectTransform* r = rectT.get();
    if (!r) return;
    // The canvas is laid out for the screen it is shown on before its corners are read.
    if (UiSystem* ui = engine().system<UiSystem>()) {
        ui->layout();
        // Records the screen size that centerPoint belongs to; PressEvent compares against it.
        wheelScreen_ = ui->screenSize();
    }
    const auto corners = r->worldCorners();  // bottom-left, top-left, top-right, bottom-right
    const Vec2 bottomLeft(corners[0].x, corners[0].y);
    const Vec2 topRight(corners[2].x, corners[2].y);
    const float width = topRight.x - bottomLeft.x;
    const float height = topRight.y - bottomLeft.y;
    // Corners (100, 50) and (300, 250) give a width and height of 200 and the centre (200, 150).
    centerPoint = Vec2(bottomLeft.x + width * 0.5f, topRight.y - height * 0.5f);
}

// Degrees away from straight up, 0 to 180, without a side: round the centre (200, 150), the points
// (300, 150) and (100, 150) both give 90. DragEvent works out the side from x.
float RavoSceneController::pointerAngle(const Vec2& screen) const {
    const Vec2 up(0.0f, 1.0f);
    const Vec2 to = screen - centerPoint;
    const float lengths = glm::length(to) * glm::length(up);
    // A pointer on the centre has no direction, and dividing by its length would fail. The negated
    // test also catches NaN.
    if (!(lengths >= 1e-15f)) return 0.0f;
    // Rounding can push the cosine just past 1, where acos returns NaN, and that would stay in the
    // accumulated wheelAngle.
    const float cosine = Clamp(glm::dot(up, to) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(cosine));
}

void RavoSceneController::PressEvent(PointerEventData& e) {
    // A window that changed its size since the centre was measured has moved the wheel.
    if (const UiSystem* ui = engine().system<UiSystem>(); ui && ui->screenSize() != wheelScreen_)
        UpdateRect();
    wheelBeingHeld = true;
    // Only the starting angle is taken, so the wheel can be gripped anywhere without jumping to
    // the finger.
    wheelPrevAngle = pointerAngle(e.position);
}

void RavoSceneController::DragEvent(PointerEventData& e) {
    const float angle = pointerAngle(e.position);
    // Close to the centre a tiny move swings the angle widely, so it does not turn the wheel.
    if (glm::distance(e.position, centerPoint) > 20.0f) {
        // Clockwise round the centre turns the wheel to positive angles on both halves.
        const float d = angle - wheelPrevAngle;
        // On the right, clockwise from 80 to 90 adds 10. On the left, clockwise runs from 90 to
        // 80, so d is -10 and subtracting it again adds 10.
        if (e.position.x > centerPoint.x)
            wheelAngle += d;
        else
            wheelAngle -= d;
    }
    // Turning past the stop is not saved up: with a maxAngle of 200, 195 plus 10 stays at 200, and
    // turning back takes effect at once.
    wheelAngle = Clamp(wheelAngle, -maxAngle, maxAngle);
    // Updated even when the move was ignored near the centre, so leaving that zone causes no jump.
    wheelPrevAngle = angle;
}

void RavoSceneController::ReleaseEvent(PointerEventData& e) {
    // The last stretch up to the release point still counts, so it is applied before the hold
    // ends.
    DragEvent(e);
    wheelBeingHeld = false;
}

}  // namespace sky
