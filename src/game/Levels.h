#pragma once
// The numbered levels and the count of those the player has finished. Level n is the scene
// "Level" + n at build index n; the count lives in the stored preferences under "C" and
// only ever grows, so replaying an earlier level never locks a later one again.
#include <string>
#include <string_view>

namespace sky {

class Engine;

class Levels {
public:
    static constexpr int NUMBER_OF_LEVELS = 60;
    static constexpr std::string_view completedLevels = "C";  ///< stored-preferences key

    /// The stored count, 0 when none is stored. A count outside 0 … NUMBER_OF_LEVELS (a store
    /// edited by hand or written by another build) is read as the nearest end of that range,
    /// with a warning naming the key and the store.
    static int GetCompletedLevels(const Engine& engine);
    /// Stores `number` when it is not below the stored count; a smaller number leaves the
    /// store as it is. A number that is no level count (below 0 or above NUMBER_OF_LEVELS)
    /// is refused with a warning and changes nothing.
    static void SetCompletedLevels(Engine& engine, int number);

    /// "Level" + n.
    static std::string sceneName(int level);
    /// The level of a scene: the number after the first five characters of its name
    /// ("Level12" gives 12); 0 for a name that carries no number there.
    static int levelOfScene(std::string_view sceneName);
    /// Level n may be played: n ≤ completed count + 1.
    static bool unlocked(const Engine& engine, int level);
};

}  // namespace sky
