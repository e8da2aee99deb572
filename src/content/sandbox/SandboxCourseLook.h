#pragma once
// Gives a course built for physics a look: every solid static collider that has nothing
// drawn on its object gets a mesh of its own shape (box, triangle mesh, terrain), painted
// after its physics material, so what the car drives on is what the player sees and two
// different grounds always look different.
#include <map>
#include <string>

#include "platform/core/MathUtil.h"
#include "platform/physics/PhysicMaterial.h"

namespace sky {

class Engine;
class GameObject;
class Light;

/// The paint of a ground: by the words in its physics material's name ("asphalt" or "road"
/// dark grey, "grass" green, "gravel", "dirt" or "sand" tan, "ice" or "snow" white); other
/// named materials get a colour of their own from their name; no material is concrete.
Color SandboxGroundColor(const PhysicMaterialRef& material);

/// The sun: low and from the side, so the car throws a shadow the chase camera can see.
Light& AddSandboxSun(Engine& engine);

/// Adds the meshes; returns how many colliders were given one. Objects in `colours` are
/// painted that colour instead of their ground's.
int AddSandboxCourseLook(Engine& engine, const std::map<const GameObject*, Color>& colours = {});

}  // namespace sky
