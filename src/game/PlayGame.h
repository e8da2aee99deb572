#pragma once
// Which scene comes next: the next unfinished level, the level after the one just finished,
// the level picked in the menu's carousel, the rating prompt once after the tenth level and
// the game-completed scene once after the last. The state lives in the stored preferences:
// the finished count ("C", see Levels) and the flags "G" and "R", which are never cleared.
#include <functional>
#include <string_view>

#include "platform/core/Component.h"

namespace sky {

class Engine;

class PlayGame : public Component {
public:
    static constexpr std::string_view seenGameOverScreen = "G";
    static constexpr std::string_view seenRatePrompt = "R";
    static constexpr int RATE_POPUP_LEVEL = 10;

    /// The carousel's middle entry (entry p shows level 60 − p); wired by the menu scene.
    /// Unset, the selected level cannot be told and the next unfinished one is played.
    std::function<int()> scrollSnapBase;

    /// The finished count is RATE_POPUP_LEVEL and the prompt was never shown.
    static bool ShouldShowRatePrompt(const Engine& engine);
    /// Marks the prompt as shown, then opens "RateScene".
    static void ShowRatePrompt(Engine& engine);
    /// The next unfinished level; after the last one the game-completed scene once, then
    /// the main menu.
    static void PlayLastAvailableLevel(Engine& engine);
    /// The level after `currentLevel` (or the rating prompt, or the end of the game).
    static void PlayNextLevel(Engine& engine, int currentLevel);
    /// The level shown by carousel entry `middleEntry`, when it is unlocked.
    static void PlaySelectedLevel(Engine& engine, int middleEntry);

    /// The carousel's play action, at the end of its zoom-out.
    void PlaySelectedLevel();
    /// The main menu's continue action; with every level finished it replays the last.
    void AnimEventCallLastAvailableLevel();
};

}  // namespace sky
