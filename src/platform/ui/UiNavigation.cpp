/*
 * Ties the UiSystem's keyboardNavigation flag to this component being enabled, and on start
 * focuses `firstSelected` unless something is already selected. Without a UiSystem each step does
 * nothing.
 */
#include "platform/ui/UiNavigation.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace sky {

void UiNavigation::onEnable() {
    if (auto* ui = engine().system<UiSystem>()) ui->keyboardNavigation = true;
}

void UiNavigation::onStart() {
    if (GameObject* first = firstSelected.get())
        if (auto* ui = engine().system<UiSystem>(); ui && !ui->selectedGameObject())
            ui->setSelectedGameObject(first);
}

void UiNavigation::onDisable() {
    // The next scene (a level) drives with these keys.
    if (auto* ui = engine().system<UiSystem>()) ui->keyboardNavigation = false;
}

}  // namespace sky
