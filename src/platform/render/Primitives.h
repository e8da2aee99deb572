#pragma once
// Built-in meshes for test scenes, placeholders and simple course pieces. All are centred on
// the origin with outward normals and front faces wound for this game's convention.
#include <memory>

#include "platform/render/Mesh.h"

namespace sky {

/// A box of the given size, 24 vertices so each face has its own normals and 0..1 uvs.
std::shared_ptr<Mesh> CreateCubeMesh(const Vec3& size = Vec3(1.0f));
/// A flat rectangle in the XZ plane facing +Y, `size` metres on each side, split into
/// `divisions` x `divisions` squares; uvs repeat once per `uvTile` metres (0 = once over the
/// whole plane).
std::shared_ptr<Mesh> CreatePlaneMesh(const Vec2& size = Vec2(10.0f), int divisions = 1,
                                      float uvTile = 0);
/// A UV sphere of the given radius.
std::shared_ptr<Mesh> CreateSphereMesh(float radius = 0.5f, int segments = 24, int rings = 16);
/// A cylinder along Y of the given radius and height, capped.
std::shared_ptr<Mesh> CreateCylinderMesh(float radius = 0.5f, float height = 1.0f,
                                         int segments = 24);
/// A 1 x 1 quad in the XY plane facing -Z (towards a camera looking along +Z).
std::shared_ptr<Mesh> CreateQuadMesh(const Vec2& size = Vec2(1.0f));

}  // namespace sky
