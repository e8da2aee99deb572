/*
 * Keeps the player's count of finished levels in the stored preferences, decides from it which
 * levels are open, and converts between level numbers and scene names. Reading and writing both
 * clamp the stored value to 0 … NUMBER_OF_LEVELS before using it. The count is not cached here, so
 * an unlock check goes back to the store on each call.
 */
#include "game/Levels.h"

#include <algorithm>
#include <charconv>

#include "game/StoredPrefs.h"
#include "platform/core/Log.h"

namespace sky {

int Levels::GetCompletedLevels(const Engine& engine) {
    const int stored = StoredPrefs::getInt(engine, completedLevels, 0);
    const int count = std::clamp(stored, 0, NUMBER_OF_LEVELS);
    if (count != stored)
        Log::warning(StoredPrefs::where(engine) + ": \"" + std::string(completedLevels) +
                     "\" holds " + std::to_string(stored) +
                     " finished levels, which is no level count (0 to " +
                     std::to_string(NUMBER_OF_LEVELS) + "); read as " + std::to_string(count));
    return count;
}

void Levels::SetCompletedLevels(Engine& engine, int number) {
    if (number < 0 || number > NUMBER_OF_LEVELS) {
        Log::warning("finished levels: " + std::to_string(number) + " is no level count (0 to " +
                     std::to_string(NUMBER_OF_LEVELS) + "); the stored count stays as it is");
        return;
    }
    // Against the count as read (a damaged one taken as the nearest end of the range), so
    // a count stored above the range is mended by the last level's finish.
    const int count =
        std::clamp(StoredPrefs::getInt(engine, completedLevels, 0), 0, NUMBER_OF_LEVELS);
    if (number >= count) StoredPrefs::setInt(engine, completedLevels, number);
}

std::string Levels::sceneName(int level) {
    return "Level" + std::to_string(level);
}

// The first five characters are skipped without being compared, and the number must run to the end
// of the name: "Level12" gives 12, while "Level" and "Level12b" give 0.
int Levels::levelOfScene(std::string_view name) {
    if (name.size() <= 5) return 0;
    int n = 0;
    const char* b = name.data() + 5;
    const char* e = name.data() + name.size();
    auto [p, ec] = std::from_chars(b, e, n);
    return ec == std::errc() && p == e ? n : 0;
}

// With nothing finished, level 1 is open (1 ≤ 0 + 1); with all 60 finished, the range check keeps
// 61 shut.
bool Levels::unlocked(const Engine& engine, int level) {
    return level >= 1 && level <= NUMBER_OF_LEVELS && level <= GetCompletedLevels(engine) + 1;
}

}  // namespace sky
