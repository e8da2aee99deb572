#include "customisation/CarText.h"

#include "game/StoredPrefs.h"

namespace sky {

std::string CarText::GetText(const Engine& engine) {
    return StoredPrefs::getString(engine, PREFS_TEXT, "");
}

void CarText::SaveText(Engine& engine, std::string_view text) {
    StoredPrefs::setString(engine, PREFS_TEXT, text);
}

}  // namespace sky
