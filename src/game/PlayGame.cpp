/*
 * Chooses the next scene from the stored finished count and two stored flags, then loads it. The
 * three static Play methods first give way to the rating prompt; PlayNextLevel and
 * PlaySelectedLevel fall back on PlayLastAvailableLevel when their level cannot be played. Each
 * flag is written before its scene is loaded, so that scene is not chosen a second time.
 */
#include "game/PlayGame.h"

#include "game/GameMusic.h"
#include "game/Levels.h"
#include "game/StoredPrefs.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace sky {
namespace {

void load(Engine& engine, const std::string& scene) {
    engine.loadScene(scene);  // an unknown scene is logged by the engine
}

/// The level music only belongs to the levels: it goes before the menu comes.
void stopLevelMusic(Engine& engine) {
    if (GameObject* soundtrack = engine.find("Soundtrack"))
        if (GameMusic* music = soundtrack->getComponent<GameMusic>()) music->DestroyMusic();
}

}  // namespace

// The count must match exactly: at 9 or 11 finished levels there is no prompt, even if it was
// never shown.
bool PlayGame::ShouldShowRatePrompt(const Engine& engine) {
    return Levels::GetCompletedLevels(engine) == RATE_POPUP_LEVEL &&
           StoredPrefs::getInt(engine, seenRatePrompt, 0) == 0;
}

void PlayGame::ShowRatePrompt(Engine& engine) {
    StoredPrefs::setInt(engine, seenRatePrompt, 1);
    load(engine, "RateScene");
}

void PlayGame::PlayLastAvailableLevel(Engine& engine) {
    if (ShouldShowRatePrompt(engine)) {
        ShowRatePrompt(engine);
        return;
    }
    const int completed = Levels::GetCompletedLevels(engine);
    // With 60 levels and 60 finished, the next would be 61, so the game is over.
    if (completed + 1 > Levels::NUMBER_OF_LEVELS) {
        if (StoredPrefs::getInt(engine, seenGameOverScreen, 0) != 0) {
            stopLevelMusic(engine);
            load(engine, "MainMenuScene");
        } else {
            StoredPrefs::setInt(engine, seenGameOverScreen, 1);
            load(engine, "GameCompletedScene");
        }
        return;
    }
    load(engine, Levels::sceneName(completed + 1));
}

// Goes by the level just played, not the finished count: replaying level 3 leads to level 4 even
// with 20 finished.
void PlayGame::PlayNextLevel(Engine& engine, int currentLevel) {
    if (ShouldShowRatePrompt(engine)) {
        ShowRatePrompt(engine);
        return;
    }
    if (currentLevel + 1 > Levels::NUMBER_OF_LEVELS) {
        PlayLastAvailableLevel(engine);
        return;
    }
    load(engine, Levels::sceneName(currentLevel + 1));
}

void PlayGame::PlaySelectedLevel(Engine& engine, int middleEntry) {
    if (ShouldShowRatePrompt(engine)) {
        ShowRatePrompt(engine);
        return;
    }
    // The carousel runs backwards: with 60 levels, entry 59 is level 1 and entry 0 is level 60.
    // With 5 finished, entry 54 (level 6) loads, while entry 53 (level 7) is still locked and
    // falls back.
    const int level = Levels::NUMBER_OF_LEVELS - middleEntry;
    if (level > Levels::NUMBER_OF_LEVELS || level <= 0 ||
        level > Levels::GetCompletedLevels(engine) + 1) {
        PlayLastAvailableLevel(engine);
        return;
    }
    load(engine, Levels::sceneName(level));
}

void PlayGame::PlaySelectedLevel() {
    // Calling an empty std::function would throw, so this is tested first.
    if (!scrollSnapBase) {
        Log::warning(gameObject().name() +
                     ": no level carousel is wired, so the next unfinished level is played");
        PlayLastAvailableLevel(engine());
        return;
    }
    PlaySelectedLevel(engine(), scrollSnapBase());
}

void PlayGame::AnimEventCallLastAvailableLevel() {
    if (Levels::GetCompletedLevels(engine()) < Levels::NUMBER_OF_LEVELS)
        PlayLastAvailableLevel(engine());
    else
        load(engine(), Levels::sceneName(Levels::NUMBER_OF_LEVELS));
}

}  // namespace sky
