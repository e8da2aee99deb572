/*
 * A click on the play object's button starts a coroutine that restores the clock, ends the level
 * music and loads the menu.
 */
#include "game/GameCompletedManager.h"

#include "game/GameMusic.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace sky {

void GameCompletedManager::onStart() {
    Button* button = play ? play->getComponent<Button>() : nullptr;
    if (!button) {
        Log::error(gameObject().name() + ": its play object has no button");
        return;
    }
    button->onClick.addListener([this] { startRoutine(toMainMenu()); });
}

Routine GameCompletedManager::toMainMenu() {
    // The last level's finish screen left the game stopped.
    engine().setTimeScale(1.0f);
    // Comes after the time scale is restored, since a wait on scaled time would never end at scale
    // 0.
    co_await seconds(0.1f);
    // A missing soundtrack skips only this step; the menu still loads.
    if (GameObject* soundtrack = engine().find("Soundtrack"))
        if (GameMusic* music = soundtrack->getComponent<GameMusic>()) music->DestroyMusic();
    engine().loadScene("MainMenuScene");
}

}  // namespace sky
