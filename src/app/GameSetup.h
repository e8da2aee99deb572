#pragma once
// Wires the game into an engine: the component types the scene files may name and the
// scenes of the build, by name and build index.
#include <string_view>
#include <vector>

namespace sky {

class Engine;
class ComponentRegistry;
struct Options;

/// Where the game starts when no scene is asked for: the main menu.
inline constexpr const char* kFirstSceneName = "MainMenuScene";

/// Registers every component type of the platform and the game.
void registerAllComponents(ComponentRegistry& registry);
/// Registers every component type with the registry scene files read from, once per process.
void registerAllComponentsOnce();
/// Registers every scene of the build with the engine. The one at build index 0 (the main
/// menu) is where the game starts when no scene is asked for; the command line's car options
/// reach the scenes that drive a car.
void registerAllScenes(Engine& engine, const Options& options);

/// The scenes with a player's car besides the levels ("Level1" … "Level60"), which the car
/// options of the command line act on.
const std::vector<std::string_view>& playerCarScenes();
/// Whether `scene` has a player's car; the empty name stands for the game's first scene.
bool sceneHasPlayerCar(std::string_view scene);

}  // namespace sky
