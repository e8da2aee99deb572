#pragma once
// The front of the game as scene files: the main menu, the rating prompt and the
// game-completed scene (assets/scenes/). Each is read afresh on every load, so a designer's
// edit shows the next time the scene opens.
//
// A menu panel may hold components of subsystems that a build leaves out or has not got
// yet: such a component is left out with a warning naming its type and place, and the rest
// of the scene loads. Anything else wrong with the file fails the load, as for any scene.
#include <string>
#include <vector>

namespace sky {

class ComponentRegistry;
class Engine;

inline constexpr const char* kMainMenuSceneFile = "scenes/MainMenuScene.json";
inline constexpr const char* kRateSceneFile = "scenes/RateScene.json";
inline constexpr const char* kGameCompletedSceneFile = "scenes/GameCompletedScene.json";

/// Loads the scene file `path` (relative to the assets root) into the engine, leaving out
/// components whose type `registry` (null: the global one) does not know. `warnings`, when
/// given, receives what was left out; errors go to the log. False when the file failed.
bool loadMenuSceneFile(Engine& engine, const std::string& path,
                       std::vector<std::string>* warnings = nullptr,
                       const ComponentRegistry* registry = nullptr);

bool BuildMainMenuScene(Engine& engine);
bool BuildRateScene(Engine& engine);
bool BuildGameCompletedScene(Engine& engine);

}  // namespace sky
