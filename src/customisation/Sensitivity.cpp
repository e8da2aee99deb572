/*
 * Keeps the tilt multiplier in one static value that the slider changes while it moves and that
 * reaches the store when the drag ends. onStart loads the stored value first, then sets the slider
 * and adds its listeners.
 */
#include "customisation/Sensitivity.h"

#include "game/StoredPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/Slider.h"

namespace sky {

float Sensitivity::GetTiltMultiplier(const Engine& engine) {
    return StoredPrefs::getFloat(engine, MULTIPLIER_PREFS_KEY, defaultMultiplier);
}

void Sensitivity::SetTiltMultiplier(Engine& engine, float multiplier) {
    StoredPrefs::setFloat(engine, MULTIPLIER_PREFS_KEY, multiplier);
}

void Sensitivity::Slider_Changed(float newValue) {
    TILT_MULTIPLIER = newValue;
}

void Sensitivity::EndDrag() {
    SetTiltMultiplier(engine(), TILT_MULTIPLIER);
}

void Sensitivity::onStart() {
    if (!slider) slider.reset(getComponent<Slider>());
    TILT_MULTIPLIER = GetTiltMultiplier(engine());
    Slider* s = slider.get();
    if (!s) {
        Log::error(gameObject().name() + ": Sensitivity has no slider to serve");
        return;
    }
    // Without notifying, so placing the handle does not count as a change by the player.
    s->setValueWithoutNotify(TILT_MULTIPLIER);
    s->onValueChanged.addListener([this](float v) { Slider_Changed(v); });
    s->onDragEnded.addListener([this](float) { EndDrag(); });
}

}  // namespace sky
