#include "game/FlowScenes.h"

#include "content/menu/MenuScenes.h"
#include "game/Levels.h"
#include "platform/core/Engine.h"

namespace sky {

void registerFlowScenes(Engine& engine, const LevelCourseOptions& level) {
    engine.scenes().add("MainMenuScene", kMainMenuBuildIndex,
                        [](Engine& e) { return BuildMainMenuScene(e); });
    for (int n = 1; n <= Levels::NUMBER_OF_LEVELS; ++n) {
        // The levels with a file play its course, read again at each load; the rest stand in.
        LevelCourseOptions options = level;
        options.courseFile = levelFileOf(n);
        engine.scenes().add(Levels::sceneName(n), n,
                            [n, options](Engine& e) { return BuildLevelCourse(e, n, options); });
    }
    engine.scenes().add("GameCompletedScene", kGameCompletedBuildIndex,
                        [](Engine& e) { return BuildGameCompletedScene(e); });
    engine.scenes().add("RateScene", kRateSceneBuildIndex,
                        [](Engine& e) { return BuildRateScene(e); });
}

}  // namespace sky
