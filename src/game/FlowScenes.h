#pragma once
// The game's scenes in the build: the main menu at index 0, level n ("Level" + n) at index
// n for n = 1 … 60, then the game-completed scene and the rating prompt. Scenes whose
// content is not built yet (the menu, the rating prompt, the levels' own courses) load
// stand-ins that say so on screen and in the log, so the game plays from level to level.
#include "game/LevelCourse.h"

namespace sky {

class Engine;

inline constexpr int kMainMenuBuildIndex = 0;
inline constexpr int kGameCompletedBuildIndex = 61;
inline constexpr int kRateSceneBuildIndex = 62;

/// Registers the menu, the sixty levels (each built with `level`'s options), the
/// game-completed scene and the rating prompt.
void registerFlowScenes(Engine& engine, const LevelCourseOptions& level);

/// The stand-in main menu: the menu music, a music switch and a continue button.
bool BuildMainMenuStandIn(Engine& engine);
/// The stand-in rating prompt: its continue button plays the next unfinished level.
bool BuildRateStandIn(Engine& engine);
/// "GameCompletedScene": the end of the game, with its button back to the menu.
bool BuildGameCompletedScene(Engine& engine);

}  // namespace sky
