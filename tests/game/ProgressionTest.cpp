// Which scene the progression loads: a table of the stored count and flags against each
// play action, the removal of the level music on the way to the menu, and the little
// game-completed scene.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/GameSetup.h"
#include "game/FlowScenes.h"
#include "game/GameCompletedManager.h"
#include "game/GameMusic.h"
#include "game/Levels.h"
#include "game/PlayGame.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/PrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"
#include "support/TestSupport.h"

namespace sky {
namespace {

/// An engine whose build holds every scene of the progression, each an empty scene.
struct Build {
    // The store is declared before the engine, so it is destroyed after it: the engine holds only
    // a raw pointer to it.
    std::unique_ptr<PrefsStore> store;
    Engine engine;
    explicit Build(const std::string& name) {
        // The rows of the table test all use one folder name, so the rows that expect an absent
        // key need this store to start without the values of the row before.
        store = std::make_unique<PrefsStore>(test::tempDir(name) + "/prefs.json");
        engine.setPrefs(store.get());
        // A builder that succeeds without creating anything: the tests compare scene names, so no
        // level content is needed.
        auto empty = [](Engine&) { return true; };
        engine.scenes().add("MainMenuScene", kMainMenuBuildIndex, empty);
        // Level n sits at build index n, so the indices from 1 to NUMBER_OF_LEVELS belong to the
        // levels.
        for (int n = 1; n <= Levels::NUMBER_OF_LEVELS; ++n)
            engine.scenes().add(Levels::sceneName(n), n, empty);
        engine.scenes().add("GameCompletedScene", kGameCompletedBuildIndex, empty);
        engine.scenes().add("RateScene", kRateSceneBuildIndex, empty);
        // Each build starts in the menu, so an expected level name can only come from a load that
        // the action caused.
        engine.loadSceneNow("MainMenuScene");
    }
    // This body runs before the members are destroyed, so the engine lets go of the store while
    // both still exist.
    ~Build() { engine.setPrefs(nullptr); }
    /// Carries out `action` and returns the scene loaded at the end of the frame.
    std::string after(const std::function<void(Engine&)>& action) {
        // The action only asks for a scene; the frame that follows carries out the load, so the
        // name is read after it.
        action(engine);
        engine.runFrame(0.02f);
        return engine.activeSceneName();
    }
};

// One row of the table. In the stored fields -1 means that the key is not written at all, which
// keeps a fresh install apart from a stored 0.
struct Case {
    const char* what;
    int completed;  ///< stored "C"; -1: absent
    int rated;      ///< stored "R"; -1: absent
    int gameOver;   ///< stored "G"; -1: absent
    std::function<void(Engine&)> action;
    const char* loads;
    // Compared with a read whose fallback is -1, so -1 here says that the action must leave the
    // key absent.
    int ratedAfter;
    int gameOverAfter;
};

void last(Engine& e) {
    PlayGame::PlayLastAvailableLevel(e);
}
// `level` is the level just finished, so next(10) asks for level 11. It is captured by value
// because the returned function outlives this call.
std::function<void(Engine&)> next(int level) {
    return [level](Engine& e) { PlayGame::PlayNextLevel(e, level); };
}
/// The carousel with entry `middle` in the middle (entry p shows level 60 − p).
std::function<void(Engine&)> selected(int middle) {
    return [middle](Engine& e) {
        auto& play = e.createObject("Menu").addComponent<PlayGame>();
        // PlaySelectedLevel takes the middle entry from this callback, so no real carousel is
        // needed. With `middle` at 55 the chosen level is 60 − 55 = 5.
        play.scrollSnapBase = [middle] { return middle; };
        play.PlaySelectedLevel();
    };
}
// Continue goes through the component, not the static call that `last` uses. With 60 finished and
// the completion not yet seen, the table expects it to load Level60.
void continueAction(Engine& e) {
    e.createObject("Menu").addComponent<PlayGame>().AnimEventCallLastAvailableLevel();
}

TEST(Progression, EachPlayActionLoadsWhatTheStoredCountAndFlagsCallFor) {
    // A level is open up to the stored count plus one, and a choice beyond that falls back to this
    // next level. With 58 finished, selected(0) means level 60, which is locked, so Level59 loads.
    // Entries -1 and 60 would be levels 61 and 0, so with 20 finished both give Level21. The
    // prompt needs a count of exactly 10 and an "R" that is not 1: it comes before even an open
    // level, as selected(58), level 2, shows.
    const Case cases[] = {
        {"fresh install: the first level", -1, -1, -1, last, "Level1", -1, -1},
        {"fresh install: a locked level in the carousel", -1, -1, -1, selected(55), "Level1", -1,
         -1},
        {"the next of an unlocked level", 4, -1, -1, next(2), "Level3", -1, -1},
        {"the carousel on an unlocked level", 4, -1, -1, selected(57), "Level3", -1, -1},
        {"the carousel on the next level to play", 4, -1, -1, selected(55), "Level5", -1, -1},
        {"ten finished: next shows the rating prompt", 10, 0, -1, next(10), "RateScene", 1, -1},
        {"ten finished: the carousel shows it", 10, -1, -1, selected(58), "RateScene", 1, -1},
        {"ten finished: continue shows it", 10, -1, -1, last, "RateScene", 1, -1},
        {"ten finished, prompt seen: on to eleven", 10, 1, -1, next(10), "Level11", 1, -1},
        {"ten finished, prompt seen: the carousel plays", 10, 1, -1, selected(51), "Level9", 1, -1},
        {"nine finished: no prompt yet", 9, 0, -1, next(9), "Level10", 0, -1},
        {"eleven finished: no prompt", 11, 0, -1, next(11), "Level12", 0, -1},
        {"all finished: the game-completed scene once", 60, 1, 0, next(60), "GameCompletedScene", 1,
         1},
        {"all finished, completion seen: the menu", 60, 1, 1, next(60), "MainMenuScene", 1, 1},
        {"all finished: continue replays the last level", 60, 1, -1, continueAction, "Level60", 1,
         -1},
        {"fifty-nine finished: the last level in the carousel", 59, 1, -1, selected(0), "Level60",
         1, -1},
        {"fifty-eight finished: the last level is locked", 58, 1, -1, selected(0), "Level59", 1,
         -1},
        {"an entry past the last level", 20, 1, -1, selected(-1), "Level21", 1, -1},
        {"an entry before the first level", 20, 1, -1, selected(60), "Level21", 1, -1},
        {"continue with levels left", 5, -1, -1, continueAction, "Level6", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new build for each row, so no flag set by one action reaches the next.
        Build b("progression-table");
        if (c.completed >= 0) b.store->setInt(Levels::completedLevels, c.completed);
        if (c.rated >= 0) b.store->setInt(PlayGame::seenRatePrompt, c.rated);
        if (c.gameOver >= 0) b.store->setInt(PlayGame::seenGameOverScreen, c.gameOver);
        // This has to come before the two flag checks: the action itself sets "R" or "G" when it
        // leads to the prompt or the completion scene.
        EXPECT_EQ(b.after(c.action), c.loads);
        EXPECT_EQ(b.store->getInt(PlayGame::seenRatePrompt, -1), c.ratedAfter);
        EXPECT_EQ(b.store->getInt(PlayGame::seenGameOverScreen, -1), c.gameOverAfter);
    }
}

// Unlike the table, one store is carried through all the steps, so each expectation depends on the
// flags that the earlier calls left.
TEST(Progression, ThePromptAndTheCompletionAreShownOnceAndOnlyThen) {
    Build b("progression-once");
    b.store->setInt(Levels::completedLevels, 9);
    // The count reaches 10 through the setter, as a finished level would raise it, and not by a
    // direct write.
    Levels::SetCompletedLevels(b.engine, 10);
    EXPECT_EQ(b.after(next(10)), "RateScene");
    EXPECT_EQ(b.after(last), "Level11") << "the rating scene's continue";
    // The count is still 10, so only the "R" left by the first prompt makes this call go on to
    // level 11.
    EXPECT_EQ(b.after(next(10)), "Level11") << "a replay of level 10 does not prompt again";
    Levels::SetCompletedLevels(b.engine, 60);
    EXPECT_EQ(b.after(next(60)), "GameCompletedScene");
    // The same call as before with a different result: the first one stored that the completion
    // was seen.
    EXPECT_EQ(b.after(next(60)), "MainMenuScene");
    EXPECT_EQ(b.after(last), "MainMenuScene");
}

TEST(Progression, TheWayToTheMenuRemovesTheLevelMusic) {
    Build b("progression-music");
    b.store->setInt(Levels::completedLevels, 60);
    // With 60 finished and the completion seen, `last` leads to the menu, while next(12) still
    // finds level 13 open. One store thus serves both halves of the test.
    b.store->setInt(PlayGame::seenGameOverScreen, 1);
    GameObject& soundtrack = b.engine.createObject("Soundtrack");
    soundtrack.setTag("GameMusic");
    // Keeps the source from starting by itself; the test follows the life of the object, not its
    // sound.
    soundtrack.addComponent<AudioSource>().setPlayOnAwake(false);
    soundtrack.addComponent<GameMusic>();
    // The Ref turns false once the object is destroyed, so it can still be asked after the last
    // load, when the plain reference `soundtrack` must no longer be used.
    const Ref<GameObject> music(&soundtrack);
    EXPECT_EQ(b.after(next(12)), "Level13");
    EXPECT_TRUE(music) << "the music runs on from level to level";
    EXPECT_EQ(b.after(last), "MainMenuScene");
    EXPECT_FALSE(music);
}

TEST(Progression, TheGameCompletedSceneLeadsBackToTheMenuAtFullSpeed) {
    registerAllComponentsOnce();
    Build b("progression-completed");
    // There is no window to give the interface a size, so it is set by hand before the scene is
    // built.
    auto& ui = b.engine.addSystem<UiSystem>();
    ui.setScreenSize(Vec2(1280.0f, 720.0f));
    // Registered again under the name and index that Build gave an empty scene. The real builder
    // has to take its place, or no manager would be found below.
    b.engine.scenes().add("GameCompletedScene", kGameCompletedBuildIndex,
                          [](Engine& e) { return BuildGameCompletedScene(e); });
    ASSERT_TRUE(b.engine.loadSceneNow("GameCompletedScene"));
    // Set after the load and before the first frame, so the scene has to cope with a stopped clock
    // from its start.
    b.engine.setTimeScale(0.0f);  // as the last level's finish screen left it
    b.engine.runFrame(0.02f);
    auto* manager = b.engine.findObjectOfType<GameCompletedManager>();
    ASSERT_NE(manager, nullptr);
    // The pointer belongs to the loaded scene and is used only before the frames that lead to the
    // menu.
    GameObject* play = manager->play.get();
    ASSERT_NE(play, nullptr);
    play->getComponent<Button>()->press();
    b.engine.runFrame(0.05f);
    // The press has to restore the scale, for a delay counted in scaled time would never run out
    // at 0. Only 0.05 s have passed here, half of the wait, so the scene must still be the same.
    EXPECT_EQ(b.engine.time().timeScale, 1.0f);
    EXPECT_EQ(b.engine.activeSceneName(), "GameCompletedScene") << "a tenth of a second first";
    // Four more frames bring the time since the press to 0.25 s, well past the tenth of a second.
    test::runFrames(b.engine, 4, 0.05f);
    EXPECT_EQ(b.engine.activeSceneName(), "MainMenuScene");
}

}  // namespace
}  // namespace sky
