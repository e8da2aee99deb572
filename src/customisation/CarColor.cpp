#include "customisation/CarColor.h"

#include "game/StoredPrefs.h"

namespace sky {

Color CarColor::GetCarColor(const Engine& engine) {
    if (StoredPrefs::getFloat(engine, PREFS_RED, -1.0f) == -1.0f) return defaultColor;
    return Color(StoredPrefs::getFloat(engine, PREFS_RED, 1.0f),
                 StoredPrefs::getFloat(engine, PREFS_GREEN, 1.0f),
                 StoredPrefs::getFloat(engine, PREFS_BLUE, 1.0f), 1.0f);
}

void CarColor::SaveColor(Engine& engine, const Color& color, int pos) {
    StoredPrefs::setFloat(engine, PREFS_RED, color.r);
    StoredPrefs::setFloat(engine, PREFS_GREEN, color.g);
    StoredPrefs::setFloat(engine, PREFS_BLUE, color.b);
    StoredPrefs::setInt(engine, PREFS_POS, pos);
}

int CarColor::GetPosition(const Engine& engine) {
    return StoredPrefs::getInt(engine, PREFS_POS, 0);
}

}  // namespace sky
