#pragma once
// Registers the paint, text decal and control-setting components for scene and prefab
// files, each under its class name.
namespace sky {

class ComponentRegistry;

void registerCustomisationComponents(ComponentRegistry& registry);

}  // namespace sky
