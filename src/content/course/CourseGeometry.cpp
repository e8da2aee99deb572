/*
 * Answers two questions about the static geometry: what each layer becomes in the scene (object
 * name, solid or not, which ground) and how many metres one repeat of a ground's texture covers.
 * Both are plain lookups without state.
 */
#include "content/course/CourseGeometry.h"

namespace sky {

CourseGeometry::LayerInfo CourseGeometry::info(Layer layer, GroundKind terrainGround) {
    const int i = static_cast<int>(layer);
    // The ground layers come first in Layer, in GroundKind's order, so one index picks both the
    // name and the ground. Reordering either enum alone, or putting a layer before them, would
    // mismatch the two.
    if (i < kGroundKindCount) {
        static const char* const names[kGroundKindCount] = {
            "Road/Asphalt", "Road/Gravel", "Road/Grass", "Road/Dirt",
            "Road/Ice",     "Road/Snow",   "Road/Wood",  "Road/Concrete"};
        return {names[i], true, true, static_cast<GroundKind>(i)};
    }
    switch (layer) {
        case Layer::MarkingEdge:
            // With hasGround false the ground value is only a filler, as it is for the other
            // layers that are drawn but not solid.
            return {"Markings/Edges", false, false, GroundKind::Asphalt};
        case Layer::MarkingCentre:
            return {"Markings/Centre", false, false, GroundKind::Asphalt};
        case Layer::Kerb:
            return {"Kerbs", false, false, GroundKind::Asphalt};
        // Barriers and signs are concrete and steel: the grip of concrete, should a wheel
        // ever ride one.
        case Layer::Barrier:
            return {"Barriers", true, true, GroundKind::Concrete};
        case Layer::Chevron:
            return {"Signs/Chevrons", true, true, GroundKind::Concrete};
        case Layer::Arrow:
            return {"Signs/Arrows", true, true, GroundKind::Concrete};
        case Layer::Banner:
            return {"FinishArch/Banner", true, true, GroundKind::Concrete};
        case Layer::PropsSolid:
            return {"Props", true, true, GroundKind::Concrete};
        case Layer::PropsSoft:
            return {"Foliage", false, false, GroundKind::Grass};
        case Layer::Water:
            return {"Water", false, false, GroundKind::Ice};
        case Layer::Terrain:
            // The one layer whose ground the caller chooses.
            return {"Terrain", true, true, terrainGround};
        default:
            break;
    }
    return {"Unknown", false, false, GroundKind::Asphalt};
}

float CourseGeometry::tile(GroundKind kind) {
    switch (kind) {
        case GroundKind::Gravel:
            return 3.0f;
        case GroundKind::Ice:
            return 6.0f;
        case GroundKind::Wood:
            return 2.0f;
        default:
            return 4.0f;
    }
}

}  // namespace sky
