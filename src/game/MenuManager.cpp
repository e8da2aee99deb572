/*
 * Switches the menu between its panels by turning their root objects on and off and by setting the
 * canvas groups found on those roots. onStart looks the groups up once and opens the main panel;
 * after that the Show methods do the switching, and each ends by moving the focus into the panel
 * it opened. levelSelectShown is the shared state: the Show methods write it, onMainPanel reads it
 * to decide whether a back press has anywhere to go, and the roll sound reads it through a
 * callback set in onAwake.
 */
#include "game/MenuManager.h"

#include "game/RollSFX.h"
#include "platform/app/AppServices.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"

namespace sky {
namespace {

// Null stands both for an unset root and for a root without a CanvasGroup; setVisible accepts
// either.
CanvasGroup* groupOf(const Ref<GameObject>& root) {
    GameObject* o = root.get();
    return o ? o->getComponent<CanvasGroup>() : nullptr;
}

void setActive(const Ref<GameObject>& root, bool active) {
    if (GameObject* o = root.get()) o->setActive(active);
}

// The three values change together: with alpha alone at 0, an unseen panel would still take
// touches meant for the one on show.
void setVisible(CanvasGroup* group, bool visible) {
    if (!group) return;
    group->alpha = visible ? 1.0f : 0.0f;
    group->blocksRaycasts = visible;
    group->interactable = visible;
}

}  // namespace

void MenuManager::onAwake() {
    if (RollSFX* roll = rollSFX.get())
        roll->levelSelectShown = [self = Ref<MenuManager>(this)] {
            // The callback holds a Ref instead of a bare pointer, so it answers false once the
            // manager can no longer be reached.
            const MenuManager* m = self.get();
            return m && m->levelSelectShown;
        };
}

void MenuManager::onStart() {
    // The groups must be known before ShowMainMenu runs: without cgLevels the level select would
    // be active behind the main panel and still visible.
    cgMenu.reset(groupOf(menuElements));
    cgLevels.reset(groupOf(levelSelectElements));
    cgSettings.reset(groupOf(settingsElements));
    cgPaint.reset(groupOf(paintElements));
    ShowMainMenu();
}

void MenuManager::focus(const Ref<GameObject>& target) {
    if (auto* ui = engine().system<UiSystem>()) ui->setSelectedGameObject(target.get());
}

// The level select's root is active behind the main panel too, so its active flag tells nothing;
// the menu root and levelSelectShown decide.
bool MenuManager::onMainPanel() const {
    const GameObject* m = menuElements.get();
    return m && m->activeSelf() && !levelSelectShown;
}

void MenuManager::ShowMainMenu() {
    levelSelectShown = false;
    setActive(menuElements, true);
    setActive(settingsElements, false);
    setActive(paintElements, false);
    // ShowSettings and ShowPaint switch this root off, so coming back from them has to wake it
    // again before it is hidden through its group.
    setActive(levelSelectElements, true);
    setVisible(cgLevels.get(), false);
    setVisible(cgMenu.get(), true);
    focus(menuFocus);
}

void MenuManager::ShowLevelSelect() {
    levelSelectShown = true;
    setActive(menuElements, false);
    setActive(levelSelectElements, true);
    setVisible(cgLevels.get(), true);
    focus(levelSelectFocus);
}

void MenuManager::ShowSettings() {
    levelSelectShown = false;
    setActive(menuElements, false);
    setActive(levelSelectElements, false);
    // Only one side panel at a time, however the player got here.
    setActive(paintElements, false);
    setActive(settingsElements, true);
    setVisible(cgSettings.get(), true);
    focus(settingsFocus);
}

void MenuManager::ShowPaint() {
    levelSelectShown = false;
    setActive(menuElements, false);
    setActive(levelSelectElements, false);
    setActive(settingsElements, false);
    setActive(paintElements, true);
    setVisible(cgPaint.get(), true);
    focus(paintFocus);
}

// Alpha and interactable stay as they are, so the panels look the same. The block on a panel lasts
// until a Show method makes that panel visible again.
void MenuManager::BlockUIInteraction() {
    for (CanvasGroup* g : {cgMenu.get(), cgLevels.get(), cgSettings.get(), cgPaint.get()})
        if (g) g->blocksRaycasts = false;
}

void MenuManager::onUpdate() {
    const Input* in = engine().system<Input>();
    if (!in) return;
    // May be null; Escape then counts as a back press, since the platform cannot be told.
    AppServices* app = engine().system<AppServices>();
    // The phone's back key arrives as Escape.
    if (in->getKeyDown(KeyCode::Escape) && app && app->platform() == RuntimePlatform::Android) {
        app->quit();
        return;
    }
    // Elsewhere Escape, and a pad's B everywhere, step back from a side panel.
    const bool back =
        in->getKeyDown(KeyCode::JoystickButton1) ||
        (in->getKeyDown(KeyCode::Escape) && !(app && app->platform() == RuntimePlatform::Android));
    if (back && !onMainPanel()) ShowMainMenu();
}

}  // namespace sky
