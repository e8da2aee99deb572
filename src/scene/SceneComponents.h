#pragma once
// Registers the level UI's component types (hold buttons, sticks, drawn pictures) for scene
// and prefab files.
namespace sky {

class ComponentRegistry;

void registerSceneComponents(ComponentRegistry& registry);

}  // namespace sky
