#pragma once
// Everything static the course draws, sorted by layer: one layer is one material, one mesh
// and one draw call, however many pieces and props put triangles into it. Solid layers also
// become one triangle collider each, tagged and given the physics material of their ground.
#include <array>
#include <string>

#include "content/course/CourseMeshBuilder.h"
#include "content/course/LevelRecords.h"

namespace sky {

class CourseGeometry {
public:
    enum class Layer {
        Asphalt,  // the grounds, in the order of GroundKind
        Gravel,
        Grass,
        Dirt,
        Ice,
        Snow,
        Wood,
        Concrete,
        MarkingEdge,    ///< edge lines, drawn over the road
        MarkingCentre,  ///< centre dashes, drawn over the road
        Kerb,           ///< red and white kerbs, drawn over the road
        Barrier,        ///< red and white barriers along the edges
        Chevron,        ///< chevron boards
        Arrow,          ///< arrow boards
        Banner,         ///< the finish arch's checkered banner
        PropsSolid,     ///< trunks, rocks, posts, pillars of the arch, the gas station
        PropsSoft,      ///< foliage: drawn, not solid
        Water,          ///< water surfaces: drawn, not solid
        Terrain,        ///< the ground around the course
        Count
    };
    static constexpr int kLayerCount = static_cast<int>(Layer::Count);

    struct LayerInfo {
        const char* name;  ///< of its scene object, below the course's root
        bool solid;        ///< gets a collider of its triangles
        bool hasGround;    ///< its collider carries a ground's tag and material
        GroundKind ground;
    };
    /// What a layer is; the terrain's ground is the scenery's, given by the caller.
    static LayerInfo info(Layer layer, GroundKind terrainGround = GroundKind::Grass);

    CourseMeshBuilder& layer(Layer l) { return layers_[static_cast<std::size_t>(l)]; }
    const CourseMeshBuilder& layer(Layer l) const { return layers_[static_cast<std::size_t>(l)]; }
    CourseMeshBuilder& ground(GroundKind kind) { return layers_[static_cast<std::size_t>(kind)]; }
    static Layer layerOf(GroundKind kind) { return static_cast<Layer>(static_cast<int>(kind)); }

    /// Metres of ground one repeat of a ground's texture covers.
    static float tile(GroundKind kind);

private:
    std::array<CourseMeshBuilder, kLayerCount> layers_;
};

}  // namespace sky
