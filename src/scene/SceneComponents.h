#pragma once
// Registers the level UI's component types (hold buttons, sticks, drawn pictures), the
// walking player, the vehicle-switch bar and the example scene's pieces for scene and prefab
// files.
namespace sky {

class ComponentRegistry;

void registerSceneComponents(ComponentRegistry& registry);

}  // namespace sky
