/*
 * Moves the driver between the cars in the scene controller's list. onStart finds the controller
 * and binds the buttons; a press goes through step, which shifts the controller's currentVehicle,
 * then EnableVehicle, which limits that index, looks past inactive cars and hands the driver over.
 * In between, onUpdate shows or hides the buttons by the state of the controller's current car.
 */
#include "scene/UI_ChangeVehiclesKelt.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "scene/RavoSceneController.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

// Gives null for an index outside the list, an empty slot or an object without the component, so
// callers may pass an index unchecked.
RavoVehicleController* vehicleOf(const RavoSceneController& c, int i) {
    if (i < 0 || i >= static_cast<int>(c.vehicles.size())) return nullptr;
    GameObject* o = c.vehicles[static_cast<std::size_t>(i)].get();
    return o ? o->getComponent<RavoVehicleController>() : nullptr;
}

bool activeAt(const RavoSceneController& c, int i) {
    const RavoVehicleController* v = vehicleOf(c, i);
    return v && v->gameObject().activeInHierarchy();
}

}  // namespace

void UI_ChangeVehiclesKelt::onStart() {
    RavoSceneController* c = RavoSceneController::findInScene(engine());
    controls.reset(c);
    if (!c) {
        Log::error(
            "There must be an object with the 'RavoSceneController' component so that vehicles "
            "can be managed.");
        error = true;
        gameObject().setActive(false);
        return;
    }
    if (c->error) {
        error = true;
        gameObject().setActive(false);
        return;
    }
    struct Wire {
        const char* path;
        Ref<Button>* button;
        void (UI_ChangeVehiclesKelt::*handler)();
    };
    for (const Wire& w :
         {Wire{"Canvas/Default/nextVehicle", &nextVehicle, &UI_ChangeVehiclesKelt::NextVehicle},
          Wire{"Canvas/Default/previousVehicle", &previousVehicle,
               &UI_ChangeVehiclesKelt::PreviousVehicle}}) {
        Transform* t = transform().find(w.path);
        Button* b = t ? t->gameObject().getComponent<Button>() : nullptr;
        w.button->reset(b);
        if (!b) continue;
        // The fresh event drops listeners already on the button, so a press runs the handler once.
        b->onClick = Button::ButtonClickedEvent();
        auto handler = w.handler;
        b->onClick.addListener([this, handler] { (this->*handler)(); });
    }
    holdVisibility();
    CheckIfPlayerIsNull();
    EnableUI(true);
}

// While canCheckUI is false onUpdate returns early, so it leaves the buttons as they are until the
// routine's 0.2 s wait is over.
void UI_ChangeVehiclesKelt::holdVisibility() {
    canCheckUI = false;
    startRoutine(YieldToCheckUI());
}

Routine UI_ChangeVehiclesKelt::YieldToCheckUI() {
    co_await seconds(0.2f);
    canCheckUI = true;
}

void UI_ChangeVehiclesKelt::onUpdate() {
    const RavoSceneController* c = controls.get();
    if (!canCheckUI || !c) return;
    const RavoVehicleController* v = c->vehicleCode.get();
    EnableUI(v && v->_vehicleState == RavoVehicleController::ControlState::isPlayer);
}

// With fewer than two cars, or no controller, the buttons are hidden even when enable is true.
void UI_ChangeVehiclesKelt::EnableUI(bool enable) {
    const RavoSceneController* c = controls.get();
    const bool show = enable && c && c->vehicles.size() > 1;
    for (Button* b : {nextVehicle.get(), previousVehicle.get()})
        if (b) b->gameObject().setActive(show);
}

void UI_ChangeVehiclesKelt::CheckIfPlayerIsNull() {
    const RavoSceneController* c = controls.get();
    playerIsNull = !c || !c->player;
}

void UI_ChangeVehiclesKelt::NextVehicle() {
    step(+1);
}

void UI_ChangeVehiclesKelt::PreviousVehicle() {
    step(-1);
}

void UI_ChangeVehiclesKelt::step(int direction) {
    RavoSceneController* c = controls.get();
    if (error || !c || c->vehicles.size() <= 1) return;
    // Refreshed here because the next test dereferences player whenever the flag is false.
    CheckIfPlayerIsNull();
    // A walking player gets in by a door, not by the bar.
    if (!playerIsNull && c->player->activeInHierarchy()) return;
    const int previous = c->currentVehicle;
    c->currentVehicle += direction;
    EnableVehicle(previous);
}

void UI_ChangeVehiclesKelt::EnableVehicle(int previous) {
    RavoSceneController* c = controls.get();
    if (!c) return;
    const int last = static_cast<int>(c->vehicles.size()) - 1;
    // In a list of three, next from index 2 gives 3, is clamped back to 2, equals previous and
    // ends the call, so the bar does not wrap round. The inner max keeps the upper bound at 0 for
    // an empty list.
    c->currentVehicle = Clamp(c->currentVehicle, 0, std::max(last, 0));
    if (c->currentVehicle == previous) return;
    if (!vehicleOf(*c, c->currentVehicle)) return;

    if (!activeAt(*c, c->currentVehicle)) {
        // A car switched off by distance is skipped for the next active one further on.
        nextVehicleInt = c->currentVehicle - previous;
        // Reset first, since the loops run only while it is negative. With previous 0 and car 1
        // inactive, the difference is 1 and the scan goes 1, 2, 3, stopping at the first active
        // car.
        nextIndex = -1;
        if (nextVehicleInt > 0) {
            for (int i = c->currentVehicle; i <= last && nextIndex < 0; ++i)
                if (activeAt(*c, i)) nextIndex = i;
        } else {
            for (int i = c->currentVehicle; i >= 0 && nextIndex < 0; --i)
                if (activeAt(*c, i)) nextIndex = i;
        }
        // No active car lies that way: the index goes back, so the controller still names the car
        // it had before the press.
        if (nextIndex < 0 || !vehicleOf(*c, nextIndex)) {
            c->currentVehicle = previous;
            holdVisibility();
            return;
        }
        c->currentVehicle = nextIndex;
    }
    if (RavoVehicleController* from = vehicleOf(*c, previous)) from->ExitTheVehicle();
    if (RavoVehicleController* to = vehicleOf(*c, c->currentVehicle)) to->EnterInVehicle(true);
    holdVisibility();
}

}  // namespace sky
