#pragma once
// The game's scenes in the build: the main menu at index 0, level n ("Level" + n) at index
// n for n = 1 … 60, then the game-completed scene and the rating prompt. The menu, the
// prompt and the game-completed scene are scene files (content/menu/MenuScenes.h); the
// levels are built from their level files.
#include "content/menu/MenuScenes.h"
#include "game/LevelCourse.h"

namespace sky {

class Engine;

inline constexpr int kMainMenuBuildIndex = 0;
inline constexpr int kGameCompletedBuildIndex = 61;
inline constexpr int kRateSceneBuildIndex = 62;

/// Registers the menu, the sixty levels (each built with `level`'s options), the
/// game-completed scene and the rating prompt.
void registerFlowScenes(Engine& engine, const LevelCourseOptions& level);

}  // namespace sky
