#include "services/Rate.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "services/RateSettings.h"

namespace sky {

void Rate::onStart() {
    Button* button = btn ? btn->getComponent<Button>() : nullptr;
    if (!button) {
        Log::error(gameObject().name() + ": its btn object has no button");
        return;
    }
    button->onClick.addListener([self = Ref<Rate>(this)] {
        if (Rate* r = self.get()) r->startRoutine(r->openStore());
    });
}

Routine Rate::openStore() {
    // The prompt comes from a finish screen, which left the game stopped.
    engine().setTimeScale(1.0f);
    co_await seconds(0.1f);
    RateSettings::openStorePage(engine());
}

}  // namespace sky
