#pragma once
// The course's textures and materials. The textures are the generated ones (the build paints
// them into its assets/textures); each is read once per process and shared by every course
// built after, so restarting a level costs no decoding. A texture that cannot be found is
// reported once and its material falls back to a plain colour of the same ground, so a course
// still builds and reads, only flatter.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/course/CourseGeometry.h"

namespace sky {

class Material;
class Texture;

class CourseTextures {
public:
    /// The texture named `name` ("asphalt", "asphalt_n"); null when it is nowhere to be found.
    static std::shared_ptr<Texture> get(std::string_view name);
    /// Where textures are looked for, first to last.
    static std::vector<std::string> searchFolders();

    /// A fresh material for a layer of the course (the terrain takes `terrainGround`).
    static std::shared_ptr<Material> material(CourseGeometry::Layer layer,
                                              GroundKind terrainGround = GroundKind::Grass);
    /// Materials of the moving and loose things.
    static std::shared_ptr<Material> crateMaterial();
    static std::shared_ptr<Material> hazardMaterial();   ///< sliders, lifts, spinners
    static std::shared_ptr<Material> paintedMaterial();  ///< vertex colours (cones)

    /// The decal shader the markings and kerbs are drawn with: lit, blended over the road
    /// and pulled towards the camera so it wins over the surface it lies on.
    static const char* decalShaderName();
};

}  // namespace sky
