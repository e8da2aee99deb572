#pragma once
// Registers the front of the game's component types (the menu, its carousel and wires, the
// menu's pictures and stage, the rating prompt) for scene files.
namespace sky {

class ComponentRegistry;

void registerMenuComponents(ComponentRegistry& registry);

}  // namespace sky
