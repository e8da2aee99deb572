#pragma once
// Wires the game into an engine: the component types the scene files may name and the
// scenes of the build, by name and build index.
namespace sky {

class Engine;
class ComponentRegistry;

/// Registers every component type of the platform and the game.
void registerAllComponents(ComponentRegistry& registry);
/// Registers every scene of the build with the engine.
void registerAllScenes(Engine& engine);

}  // namespace sky
