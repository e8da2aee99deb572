#include "content/course/CoursePieceBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/course/CourseSweep.h"

namespace sky {
namespace {

using Layer = CourseGeometry::Layer;
using Uv = CourseSweep::Uv;

constexpr float kNoFlatBottom = std::numeric_limits<float>::quiet_NaN();
constexpr float kBridgeDeck = 0.35f;  ///< m, thickness of a bridge's boards and frame
constexpr float kPlank = 0.18f;       ///< m, thickness of a plank
constexpr float kTunnelWall = 0.6f;   ///< m
constexpr float kBeam = 0.22f;        ///< m, depth of the beams under boards and planks
constexpr float kLine = 0.075f;       ///< m, half the width of a painted line

bool hard(GroundKind g) {
    return g == GroundKind::Asphalt || g == GroundKind::Concrete;
}

/// The turn of a row's frame: boxes laid on a sloped or banked deck lie flat on it.
Quat frameTurn(const PathFrame& f) {
    return glm::quat_cast(glm::mat3(f.right, f.up, f.forward));
}

/// A point of a row's cross-section: `x` across, `y` up from the centre of the surface.
Vec3 at(const PathFrame& f, float x, float y) {
    return f.centre + f.right * x + f.up * y;
}

/// The four corners of a box section, in the order the sweep wants them (outside to the
/// left of each edge seen from behind): x0 < x1, y0 < y1.
std::vector<Vec3> boxSection(const PathFrame& f, float x0, float x1, float y0, float y1) {
    return {at(f, x0, y0), at(f, x0, y1), at(f, x1, y1), at(f, x1, y0)};
}

void closedLoop(CourseSweep& sweep, CourseMeshBuilder& m, float tile) {
    for (int e = 0; e < 4; ++e) sweep.edge(e, (e + 1) % 4, m, Uv::Wall, tile);
    sweep.cap({0, 1, 2, 3}, m, tile);
}

}  // namespace

CoursePieceBuilder::CoursePieceBuilder(const LevelRecord& level, const CoursePath& path,
                                       const CourseTerrain& terrain, CourseGeometry& geometry)
    : level_(level), path_(path), terrain_(terrain), geometry_(geometry) {}

void CoursePieceBuilder::build() {
    for (const PathPiece& p : path_.pieces()) {
        switch (p.type) {
            case PieceType::Straight:
            case PieceType::Curve:
            case PieceType::Bumps:
            case PieceType::Tunnel:
                roadPiece(p);
                break;
            case PieceType::Ramp:
            case PieceType::Kicker:
                rampPiece(p);
                break;
            case PieceType::Bridge:
                bridgePiece(p);
                break;
            case PieceType::Planks:
                planksPiece(p);
                break;
            case PieceType::Gap:
                gapPiece(p);
                break;
        }
        if (level_.road.signs) autoSigns(p);
    }
}

void CoursePieceBuilder::slab(const PathPiece& p, const std::vector<float>& rows, float offset,
                              float width, float thickness, Layer top, Layer sides, bool capStart,
                              bool capEnd, float flatBottom, const std::vector<float>& breaks) {
    CourseSweep sweep;
    const float hw = width * 0.5f;
    // Across the top: its left edge, the breaks (where the decals' edges lie, so the decals
    // lie on the very triangles of the surface), its right edge; then down and round.
    std::vector<float> across{offset - hw};
    for (float x : breaks)
        if (x > offset - hw + 1e-3f && x < offset + hw - 1e-3f) across.push_back(x);
    across.push_back(offset + hw);
    const int topCount = static_cast<int>(across.size());
    for (float s : rows) {
        const PathFrame f = path_.frameIn(p, s);
        std::vector<Vec3> points;
        points.reserve(across.size() + 2);
        for (float x : across) points.push_back(at(f, x, 0.0f));
        const Vec3 tl = points.front(), tr = points.back();
        if (std::isnan(flatBottom)) {
            points.push_back(at(f, offset + hw, -thickness));
            points.push_back(at(f, offset - hw, -thickness));
        } else {
            points.push_back(Vec3(tr.x, flatBottom, tr.z));
            points.push_back(Vec3(tl.x, flatBottom, tl.z));
        }
        sweep.addRow(f, std::move(points));
    }
    const GroundKind topKind = static_cast<GroundKind>(static_cast<int>(top));
    for (int i = 0; i + 1 < topCount; ++i)
        sweep.edge(i, i + 1, geometry_.layer(top), Uv::Road, CourseGeometry::tile(topKind));
    // Striped flanks repeat every 2 m (a red and a white block), ground ones with their ground.
    const float sideTile =
        static_cast<int>(sides) < kGroundKindCount
            ? CourseGeometry::tile(static_cast<GroundKind>(static_cast<int>(sides)))
            : 2.0f;
    const int tr = topCount - 1, br = topCount, bl = topCount + 1;
    const Uv sideUv = sides == Layer::Barrier ? Uv::Bands : Uv::Wall;
    sweep.edge(tr, br, geometry_.layer(sides), sideUv, sideTile);
    sweep.edge(br, bl, geometry_.layer(sides), sideUv, sideTile);
    sweep.edge(bl, 0, geometry_.layer(sides), sideUv, sideTile);
    sweep.cap({0, tr, br, bl}, geometry_.layer(sides), sideTile);
    sweep.build(capStart, capEnd);
}

bool CoursePieceBuilder::marked(const PathPiece& p) const {
    const bool road = p.type == PieceType::Straight || p.type == PieceType::Curve ||
                      p.type == PieceType::Bumps || p.type == PieceType::Tunnel ||
                      p.type == PieceType::Ramp;
    return road && level_.road.markings && hard(p.ground) && p.width >= 3.0f;
}

bool CoursePieceBuilder::kerbed(const PathPiece& p) const {
    return level_.road.kerbs && p.type == PieceType::Curve && hard(p.ground) &&
           std::fabs(p.angle) >= 15.0f;
}

std::vector<float> CoursePieceBuilder::decalEdges(const PathPiece& p) const {
    const float hw = p.width * 0.5f;
    std::vector<float> out;
    if (marked(p)) {
        const float edge = hw - (kerbed(p) ? 1.1f : 0.35f);
        for (float side : {-1.0f, 1.0f})
            for (float d : {-kLine, kLine}) out.push_back(side * edge + d);
        if (p.width >= 5.0f) out.insert(out.end(), {-kLine, kLine});
    }
    if (kerbed(p))
        for (float side : {-1.0f, 1.0f})
            for (float d : {0.02f, 0.9f}) out.push_back(side * (hw - d));
    std::sort(out.begin(), out.end());
    return out;
}

void CoursePieceBuilder::roadPiece(const PathPiece& p) {
    const std::vector<float> rows = path_.rows(p);
    const float thickness = level_.road.thickness;
    // Bumps stand on a level slab; other roads follow their surface underneath.
    const float under = p.type == PieceType::Bumps ? p.origin.y - thickness : kNoFlatBottom;
    slab(p, rows, 0.0f, p.width, thickness, CourseGeometry::layerOf(p.ground), Layer::Concrete,
         p.openStart, p.openEnd, under, decalEdges(p));
    if (marked(p)) markings(p, rows);
    if (kerbed(p)) kerbs(p, rows);
    if (p.barriers != Sides::None && p.barriers != Sides::Default) barriers(p, rows);
    if (p.type == PieceType::Tunnel) tunnelShell(p, rows);
    pillars(p, thickness, 6.0f, 12.0f);
}

void CoursePieceBuilder::rampPiece(const PathPiece& p) {
    const std::vector<float> rows = path_.rows(p);
    const float thickness = level_.road.thickness;
    // A solid wedge: its underside level with the bottom of the road at its low end.
    const float low = std::min(p.origin.y, path_.frameIn(p, p.length).centre.y) - thickness;
    // A ramp that launches shows red and white flanks, so it reads as one from far off.
    const Layer flanks = p.height > 0.0f ? Layer::Barrier : Layer::Concrete;
    slab(p, rows, 0.0f, p.width, thickness, CourseGeometry::layerOf(p.ground), flanks, p.openStart,
         p.openEnd, low, decalEdges(p));
    // A ramp is road on a slope and keeps its lines; a kicker's face carries none.
    if (marked(p)) markings(p, rows);
    if (p.height > 0.0f) lipStripe(p);
    // Pillars only where the wedge stands on a raised deck.
    pillars(p, thickness, 6.0f, 12.0f);
}

void CoursePieceBuilder::bridgePiece(const PathPiece& p) {
    const std::vector<float> rows = path_.rows(p);
    const Layer wood = CourseGeometry::layerOf(p.ground);
    slab(p, rows, 0.0f, p.width, kBridgeDeck, wood, wood, p.openStart, p.openEnd, kNoFlatBottom);
    CourseMeshBuilder& beams = geometry_.layer(wood);
    const float hw = p.width * 0.5f;
    // Cross beams under the boards, a little wider than the deck, as the frame it rests on.
    for (float s = 1.5f; s < p.length; s += 3.0f) {
        const PathFrame f = path_.frameIn(p, s);
        beams.box(at(f, 0.0f, -kBridgeDeck - kBeam * 0.5f), Vec3(p.width + 0.5f, kBeam, 0.3f),
                  frameTurn(f), Color(0.8f, 0.8f, 0.8f, 1.0f), 2.0f);
    }
    if (p.rails) {
        for (float s = 0.0f; s <= p.length + 1e-3f; s += 2.5f) {
            const PathFrame f = path_.frameIn(p, std::min(s, p.length));
            // Up to the rail's underside, so no face of a post hides inside the rail.
            for (float side : {-1.0f, 1.0f})
                beams.box(at(f, side * (hw - 0.07f), 0.41f), Vec3(0.1f, 0.82f, 0.1f), frameTurn(f),
                          Color(1.0f), 2.0f);
        }
        for (float side : {-1.0f, 1.0f}) {
            CourseSweep rail;
            const float x0 = side > 0 ? hw - 0.13f : -hw + 0.01f;
            for (float s : rows) {
                const PathFrame f = path_.frameIn(p, s);
                rail.addRow(f, boxSection(f, x0, x0 + 0.12f, 0.82f, 0.94f));
            }
            closedLoop(rail, beams, 2.0f);
            rail.build(true, true);
        }
    }
    // Every fourth beam stands on a pillar, which meets the beam's underside.
    pillars(p, kBridgeDeck + kBeam, 4.5f, 12.0f);
}

void CoursePieceBuilder::planksPiece(const PathPiece& p) {
    const std::vector<float> rows = path_.rows(p);
    const Layer wood = CourseGeometry::layerOf(p.ground);
    for (float side : {-1.0f, 1.0f})
        slab(p, rows, side * p.spacing * 0.5f, p.plankWidth, kPlank, wood, wood, p.openStart,
             p.openEnd, kNoFlatBottom);
    // Beams across under both planks: what holds them, and nothing a wheel can reach
    // between them.
    CourseMeshBuilder& m = geometry_.layer(wood);
    const float across = p.spacing + p.plankWidth + 0.4f;
    for (float s = 2.0f; s < p.length; s += 4.0f) {
        const PathFrame f = path_.frameIn(p, s);
        m.box(at(f, 0.0f, -kPlank - kBeam * 0.5f), Vec3(across, kBeam, 0.3f), frameTurn(f),
              Color(0.75f, 0.75f, 0.75f, 1.0f), 2.0f);
    }
    pillars(p, kPlank + kBeam, 6.0f, 12.0f);
}

void CoursePieceBuilder::gapPiece(const PathPiece& p) {
    if (!p.pit) return;
    const float lipNear = p.origin.y, lipFar = p.origin.y - p.drop;
    const float top = std::min(lipNear, lipFar) - 1.2f;
    const PathFrame mid = path_.frameIn(p, p.length * 0.5f);
    float bottom = top - 30.0f;
    if (terrain_.enabled())
        bottom = std::min(terrain_.height(mid.centre.x, mid.centre.z) - 1.0f, top - 3.0f);
    CoursePit pit;
    pit.size = Vec3(p.width + 8.0f, top - bottom, p.length);
    pit.centre = Vec3(mid.centre.x, (top + bottom) * 0.5f, mid.centre.z);
    pit.heading = p.heading;
    pits_.push_back(pit);
}

void CoursePieceBuilder::markings(const PathPiece& p, const std::vector<float>& rows) {
    const float hw = p.width * 0.5f;
    const float edge = hw - (kerbed(p) ? 1.1f : 0.35f);
    const bool centre = p.width >= 5.0f;
    CourseSweep sweep;
    for (float s : rows) {
        const PathFrame f = path_.frameIn(p, s);
        const float y = kDecalLift;
        sweep.addRow(f, {at(f, -edge - kLine, y), at(f, -edge + kLine, y), at(f, -kLine, y),
                         at(f, kLine, y), at(f, edge - kLine, y), at(f, edge + kLine, y)});
    }
    sweep.edge(0, 1, geometry_.layer(Layer::MarkingEdge), Uv::Strip, 4.0f);
    sweep.edge(4, 5, geometry_.layer(Layer::MarkingEdge), Uv::Strip, 4.0f);
    // The dash texture holds one dash and its gap per repeat: 3 m painted, 6 m clear.
    if (centre) sweep.edge(2, 3, geometry_.layer(Layer::MarkingCentre), Uv::Strip, 9.0f);
    sweep.build(false, false);
}

void CoursePieceBuilder::kerbs(const PathPiece& p, const std::vector<float>& rows) {
    const float hw = p.width * 0.5f;
    CourseSweep sweep;
    for (float s : rows) {
        const PathFrame f = path_.frameIn(p, s);
        const float y = kDecalLift;
        sweep.addRow(f, {at(f, -hw + 0.02f, y), at(f, -hw + 0.9f, y), at(f, hw - 0.9f, y),
                         at(f, hw - 0.02f, y)});
    }
    // One red and one white block per 2 m.
    sweep.edge(0, 1, geometry_.layer(Layer::Kerb), Uv::Strip, 2.0f);
    sweep.edge(2, 3, geometry_.layer(Layer::Kerb), Uv::Strip, 2.0f);
    sweep.build(false, false);
}

void CoursePieceBuilder::barriers(const PathPiece& p, const std::vector<float>& rows) {
    const float hw = p.width * 0.5f;
    const bool left = p.barriers == Sides::Left || p.barriers == Sides::Both;
    const bool right = p.barriers == Sides::Right || p.barriers == Sides::Both;
    CourseMeshBuilder& m = geometry_.layer(Layer::Barrier);
    for (int side = 0; side < 2; ++side) {
        if ((side == 0 && !left) || (side == 1 && !right)) continue;
        CourseSweep sweep;
        for (float s : rows) {
            const PathFrame f = path_.frameIn(p, s);
            // A sloped concrete profile, 0.8 m high, its foot on the deck's edge.
            if (side == 0)
                sweep.addRow(f, {at(f, -hw, 0.0f), at(f, -hw + 0.05f, 0.8f),
                                 at(f, -hw + 0.3f, 0.8f), at(f, -hw + 0.55f, 0.0f)});
            else
                sweep.addRow(f, {at(f, hw - 0.55f, 0.0f), at(f, hw - 0.3f, 0.8f),
                                 at(f, hw - 0.05f, 0.8f), at(f, hw, 0.0f)});
        }
        for (int e = 0; e < 3; ++e) sweep.edge(e, e + 1, m, Uv::Strip, 2.0f);
        sweep.cap({0, 1, 2, 3}, m, 2.0f);
        sweep.build(true, true);
    }
}

void CoursePieceBuilder::tunnelShell(const PathPiece& p, const std::vector<float>& rows) {
    const float hw = p.width * 0.5f;
    const float t = level_.road.thickness;
    const float h = p.height;
    CourseMeshBuilder& m = geometry_.ground(GroundKind::Concrete);
    const float tile = CourseGeometry::tile(GroundKind::Concrete);
    const float sections[3][4] = {{-hw - kTunnelWall, -hw, -t, h},
                                  {hw, hw + kTunnelWall, -t, h},
                                  {-hw - kTunnelWall, hw + kTunnelWall, h, h + kTunnelWall}};
    for (const auto& s : sections) {
        CourseSweep sweep;
        for (float d : rows) {
            const PathFrame f = path_.frameIn(p, d);
            sweep.addRow(f, boxSection(f, s[0], s[1], s[2], s[3]));
        }
        closedLoop(sweep, m, tile);
        sweep.build(true, true);  // the portals
    }
}

void CoursePieceBuilder::lipStripe(const PathPiece& p) {
    // Red and white blocks across the top of the face, so the lip reads from far off.
    CourseMeshBuilder& m = geometry_.layer(Layer::Kerb);
    const float hw = p.width * 0.5f;
    const float from = std::max(0.0f, p.length - 0.8f);
    std::uint32_t prevL = 0, prevR = 0;
    constexpr int kRows = 5;
    for (int i = 0; i < kRows; ++i) {
        const float s = from + (p.length - from) * static_cast<float>(i) / (kRows - 1);
        const PathFrame f = path_.frameIn(p, s);
        const float u = static_cast<float>(i) / (kRows - 1);
        const std::uint32_t l = m.add(at(f, -hw + 0.02f, kDecalLift), f.up, Vec2(u, -hw));
        const std::uint32_t r = m.add(at(f, hw - 0.02f, kDecalLift), f.up, Vec2(u, hw));
        if (i > 0) m.quad(prevL, prevR, r, l, f.up);
        prevL = l;
        prevR = r;
    }
}

void CoursePieceBuilder::pillars(const PathPiece& p, float depth, float first, float step) {
    if (!terrain_.enabled() || p.type == PieceType::Gap) return;
    // A ramp's underside is level; any other deck's follows its surface `depth` below it.
    const bool wedge =
        p.type == PieceType::Ramp || p.type == PieceType::Kicker || p.type == PieceType::Bumps;
    const float low =
        p.type == PieceType::Bumps
            ? p.origin.y - level_.road.thickness
            : std::min(p.origin.y, path_.frameIn(p, p.length).centre.y) - level_.road.thickness;
    const float size = std::clamp(p.width * 0.18f, 0.6f, 1.4f);
    const std::vector<float> xs = p.width > 10.0f
                                      ? std::vector<float>{-p.width * 0.25f, p.width * 0.25f}
                                      : std::vector<float>{0.0f};
    // Where the banking eases in or out the underside twists from row to row, and no flat
    // top meets it; pillars stand where the banking holds.
    const float ease = CoursePath::bankEase(p);
    for (float s = std::min(first, p.length * 0.5f); s < p.length; s += step) {
        if (p.banking != 0.0f && (s < ease + 1.0f || s > p.length - ease - 1.0f)) continue;
        const PathFrame f = path_.frameIn(p, s);
        for (float x : xs) {
            const Vec3 c = at(f, x, 0.0f);
            const Vec3 planePoint = wedge ? Vec3(c.x, low, c.z) : at(f, x, -depth);
            const Vec3 planeNormal = wedge ? kWorldUp : f.up;
            const float ground = terrain_.height(c.x, c.z);
            if (planePoint.y - ground < 0.6f) continue;
            CourseProps::pillar(geometry_, Vec3(c.x, ground - 0.5f, c.z), planePoint, planeNormal,
                                f.heading, size);
        }
    }
}

Vec3 CoursePieceBuilder::signSpot(float s, float side, float halfWidth) const {
    const PathFrame f = path_.frameAt(s);
    Vec3 beside = f.centre + f.flatRight * (side * (halfWidth + 1.8f));
    if (terrain_.enabled()) {
        const float ground = terrain_.height(beside.x, beside.z);
        if (f.centre.y - ground < 1.2f) return Vec3(beside.x, ground, beside.z);
    }
    // A raised road: on its edge, where a driver who runs wide meets it.
    return at(f, side * (halfWidth - 0.45f), 0.0f);
}

void CoursePieceBuilder::autoSigns(const PathPiece& p) {
    const float hw = p.width * 0.5f;
    if (p.type == PieceType::Curve && std::fabs(p.angle) >= 25.0f) {
        // Boards on the outside of the bend, facing the driver coming into it.
        const float outside = p.angle > 0.0f ? -1.0f : 1.0f;
        // A barrier on that side marks the bend with its own stripes.
        const bool barrier = p.barriers == Sides::Both ||
                             p.barriers == (outside < 0.0f ? Sides::Left : Sides::Right);
        const int n = std::clamp(static_cast<int>(p.length / 15.0f), 2, 5);
        for (int k = 0; k < n && !barrier; ++k) {
            const float s = p.start + p.length * (0.08f + 0.6f * static_cast<float>(k) / (n - 1));
            CoursePlacement sign;
            sign.type = PropType::Chevron;
            sign.position = signSpot(s, outside, hw);
            sign.heading = path_.frameAt(s).heading + 180.0f;
            sign.direction = p.angle > 0.0f ? SignDirection::Right : SignDirection::Left;
            signs_.push_back(sign);
        }
    }
    const bool launches =
        p.type == PieceType::Kicker || (p.type == PieceType::Ramp && p.height > 0.5f);
    if (launches) {
        const float s = p.start - 20.0f;
        const int before = path_.pieceAt(std::max(s, 0.0f));
        if (s >= 2.0f && before >= 0 &&
            path_.pieces()[static_cast<std::size_t>(before)].type != PieceType::Gap) {
            const float width = path_.pieces()[static_cast<std::size_t>(before)].width;
            for (float side : {-1.0f, 1.0f}) {
                CoursePlacement sign;
                sign.type = PropType::Arrow;
                sign.direction = SignDirection::Ahead;
                sign.position = signSpot(s, side, width * 0.5f);
                sign.heading = path_.frameAt(s).heading + 180.0f;
                signs_.push_back(sign);
            }
        }
    }
}

}  // namespace sky
