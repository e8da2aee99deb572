#pragma once
// The demonstration scene "ExampleScene": the test course's grounds with the walking player
// beside three cars (one with a manual box, one that the example AI driver takes round a loop),
// the vehicle-switch bar, the help panel and day and night. It is all data
// (assets/scenes/ExampleScene.json and the prefabs it places), read each time it loads.
namespace sky {

class Engine;

inline constexpr const char* kExampleSceneName = "ExampleScene";
inline constexpr const char* kExampleSceneFile = "scenes/ExampleScene.json";
inline constexpr const char* kOnFootPlayerPrefab = "prefabs/OnFootPlayer.json";
inline constexpr const char* kVehicleSwitchBarPrefab = "prefabs/VehicleSwitchBar.json";

/// Registers "ExampleScene" (no build index: it is reached by its name).
void registerExampleScene(Engine& engine);

}  // namespace sky
