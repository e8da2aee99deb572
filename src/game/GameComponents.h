#pragma once
// Registers the game flow's component types (progression, triggers and HUD, music and
// sound players, the services) for scene and prefab files.
namespace sky {

class ComponentRegistry;

void registerGameComponents(ComponentRegistry& registry);

}  // namespace sky
