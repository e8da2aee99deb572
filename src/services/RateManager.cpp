/*
 * Hooks the button on start; each press starts a routine that sets the time scale to 1, waits 0.1
 * seconds and then asks PlayGame for the level.
 */
#include "services/RateManager.h"

#include "game/PlayGame.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

namespace sky {

void RateManager::onStart() {
    Button* button = play ? play->getComponent<Button>() : nullptr;
    if (!button) {
        Log::error(gameObject().name() + ": its play object has no button");
        return;
    }
    // Holds a Ref, tested at each press, instead of a bare `this`.
    button->onClick.addListener([self = Ref<RateManager>(this)] {
        if (RateManager* r = self.get()) r->startRoutine(r->playOn());
    });
}

Routine RateManager::playOn() {
    engine().setTimeScale(1.0f);
    co_await seconds(0.1f);
    PlayGame::PlayLastAvailableLevel(engine());
}

}  // namespace sky
