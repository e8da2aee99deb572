#include "customisation/Sensitivity.h"

#include "game/StoredPrefs.h"

namespace sky {

float Sensitivity::GetTiltMultiplier(const Engine& engine) {
    return StoredPrefs::getFloat(engine, MULTIPLIER_PREFS_KEY, defaultMultiplier);
}

void Sensitivity::SetTiltMultiplier(Engine& engine, float multiplier) {
    StoredPrefs::setFloat(engine, MULTIPLIER_PREFS_KEY, multiplier);
}

}  // namespace sky
