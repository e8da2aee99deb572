/*
 * Keeps a widget's pointer, selection and interactable flags and turns them into one visual state,
 * tinted on the target graphic. Event handlers change a flag and call refreshState, which applies
 * the state only when it or the colours differ from what was last shown. Selecting goes through
 * UiSystem; the widget's own flag follows in onSelect and onDeselect.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Engine.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"

namespace sky {

void Selectable::setInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // A widget switched to not interactable gives up the selection, but only while the system
    // still names this object, so another widget's selection is not cleared.
    if (!on && hasSelection_)
        if (auto* ui = engine().system<UiSystem>())
            if (ui->selectedGameObject() == &gameObject()) ui->setSelectedGameObject(nullptr);
    if (isActiveAndEnabled()) refreshState(false);
}

bool Selectable::isInteractable() const {
    return interactable_ && isActiveAndEnabled() &&
           CanvasGroup::effectOn(gameObject()).interactable;
}

// The order of the tests is the priority. A held button whose pointer slides off is no longer
// Pressed and falls back to Selected if it has the selection, otherwise to Normal; sliding back on
// presses it again.
Selectable::SelectionState Selectable::currentState() const {
    if (!isInteractable()) return SelectionState::Disabled;
    if (isPressed()) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (isPointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::select() {
    if (auto* ui = engine().system<UiSystem>()) ui->setSelectedGameObject(&gameObject());
}

void Selectable::onPointerDown(PointerEventData& e) {
    if (isInteractable()) {
        if (e.system)
            e.system->setSelectedGameObject(&gameObject(), &e);
        else
            select();
    }
    // Recorded even when not interactable, so the flag tells the truth if the widget becomes
    // interactable during the press.
    isPointerDown_ = true;
    refreshState(false);
}

void Selectable::onPointerUp(PointerEventData&) {
    isPointerDown_ = false;
    refreshState(false);
}

void Selectable::onPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    refreshState(false);
}

void Selectable::onPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    refreshState(false);
}

void Selectable::onSelect(PointerEventData*) {
    hasSelection_ = true;
    refreshState(false);
}

void Selectable::onDeselect(PointerEventData*) {
    hasSelection_ = false;
    refreshState(false);
}

void Selectable::onAwake() {
    // A graphic that is already set wins over the one on this object.
    if (!targetGraphic) targetGraphic.reset(getComponent<Graphic>());
}

void Selectable::onEnable() {
    refreshState(true);
}

void Selectable::onDisable() {
    // A widget switched off forgets its pointers and shows its resting look at once.
    isPointerDown_ = false;
    isPointerInside_ = false;
    if (hasSelection_)
        if (auto* ui = engine().system<UiSystem>())
            if (ui->selectedGameObject() == &gameObject()) ui->setSelectedGameObject(nullptr);
    // Cleared here too, for when there is no UI system or it names another object.
    hasSelection_ = false;
    // Goes past refreshState so that the Normal colours show whatever currentState() would answer
    // for a widget being switched off; shown_ is then brought into line.
    applyState(SelectionState::Normal, true);
    shown_ = SelectionState::Normal;
}

void Selectable::onUpdate() {
    // Panel groups above can change at any time without telling anyone.
    refreshState(false);
}

void Selectable::refreshState(bool instant) {
    const SelectionState s = currentState();
    // shownOnce_ lets the first call through, since shown_ starts as Normal and would otherwise
    // pass for already shown. An instant request is applied even without a change.
    if (shownOnce_ && s == shown_ && !instant && colors == shownColors_) return;
    shownOnce_ = true;
    shown_ = s;
    shownColors_ = colors;
    applyState(s, instant);
}

void Selectable::applyState(SelectionState state, bool instant) {
    if (transition != Transition::ColorTint) return;
    Graphic* g = targetGraphic.get();
    if (!g) return;
    Color c = colors.normalColor;
    switch (state) {
        case SelectionState::Normal:
            c = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            c = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            c = colors.pressedColor;
            break;
        case SelectionState::Selected:
            c = colors.selectedColor;
            break;
        case SelectionState::Disabled:
            c = colors.disabledColor;
            break;
    }
    // An instant change is a fade of zero seconds.
    g->crossFadeColor(c * colors.colorMultiplier, instant ? 0.0f : colors.fadeDuration, true);
}

}  // namespace sky
