/*
 * Turns the level's list of pieces into a continuous centre line and answers where the road is at
 * a distance along it. The constructor fills in one PathPiece per record, then asks frameIn() for
 * that piece's end, which becomes the origin and heading of the next. frameIn() combines the
 * position in plan with the height from rise() and the tilt from bankAt(); frameAt() and pointAt()
 * first find the piece and then go through it.
 */
#include "content/course/CoursePath.h"

#include <algorithm>
#include <cmath>

namespace sky {
namespace {

GroundKind groundOf(PieceGround g, GroundKind road) {
    // Relies on PieceGround listing Default first and then the grounds in GroundKind's order,
    // hence the minus one.
    return g == PieceGround::Default ? road : static_cast<GroundKind>(static_cast<int>(g) - 1);
}

// Heading 0 gives +Z and 90 gives +X.
Vec3 flatForward(float headingDegrees) {
    const float h = headingDegrees * kDeg2Rad;
    return Vec3(std::sin(h), 0.0f, std::cos(h));
}

// A quarter turn clockwise from flatForward(), seen from above: heading 0 gives +X and 90 gives
// -Z.
Vec3 flatRightOf(float headingDegrees) {
    const float h = headingDegrees * kDeg2Rad;
    return Vec3(std::cos(h), 0.0f, -std::sin(h));
}

/// 0 at both ends of a piece, 1 in its middle, easing over `ease` metres at each end.
float easeInOut(float local, float length, float ease) {
    if (ease <= 0.0f) return 1.0f;
    const float a = Clamp01(local / ease);
    const float b = Clamp01((length - local) / ease);
    const float t = std::min(a, b);
    // The smoothstep curve has no slope at 0 or 1, so the easing starts and stops without a kink.
    // Three metres into a 12 m ease, t is 0.25 and the result about 0.16.
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float CoursePath::pieceLength(const CoursePieceRecord& r) {
    switch (r.type) {
        case PieceType::Straight:
            return r.straight.length;
        case PieceType::Curve:
            // Arc length is radius times the angle in radians: 50 m through 90 degrees is about
            // 78.5 m, whichever way it turns.
            return r.curve.radius * std::fabs(r.curve.angle) * kDeg2Rad;
        case PieceType::Ramp:
            return r.ramp.length;
        case PieceType::Kicker:
            return r.kicker.length;
        case PieceType::Gap:
            return r.gap.length;
        case PieceType::Bridge:
            return r.bridge.length;
        case PieceType::Planks:
            return r.planks.length;
        case PieceType::Bumps:
            return r.bumps.length;
        case PieceType::Tunnel:
            return r.tunnel.angle != 0.0f ? r.tunnel.radius * std::fabs(r.tunnel.angle) * kDeg2Rad
                                          : r.tunnel.length;
    }
    return 0.0f;
}

CoursePath::CoursePath(const LevelRecord& level) {
    const CourseRoadRecord& road = level.road;
    Vec3 at = level.origin;
    float heading = level.heading;
    float distance = 0.0f;
    for (std::size_t i = 0; i < level.pieces.size(); ++i) {
        const CoursePieceRecord& r = level.pieces[i];
        PathPiece p;
        p.index = static_cast<int>(i);
        p.type = r.type;
        p.start = distance;
        // Kept above zero because rise() and frameIn() divide by it.
        p.length = std::max(pieceLength(r), 0.01f);
        p.origin = at;
        p.heading = heading;
        p.width = road.width;
        p.ground = road.ground;
        p.barriers = road.barriers;
        p.speed = road.speed;
        // A width or speed of zero or less in the record keeps the road's own value, as does a
        // Default ground.
        auto take = [&](float width, PieceGround ground, float speed) {
            if (width > 0.0f) p.width = width;
            p.ground = groundOf(ground, road.ground);
            if (speed > 0.0f) p.speed = speed;
        };
        auto barriers = [&](Sides s) {
            if (s != Sides::Default) p.barriers = s;
        };
        switch (r.type) {
            case PieceType::Straight:
                take(r.straight.width, r.straight.ground, r.straight.speed);
                p.slope = r.straight.slope;
                p.banking = r.straight.banking;
                barriers(r.straight.barriers);
                break;
            case PieceType::Curve:
                take(r.curve.width, r.curve.ground, r.curve.speed);
                p.radius = r.curve.radius;
                p.angle = r.curve.angle;
                p.slope = r.curve.slope;
                // The outer edge of a bend to the right is its left one.
                p.banking = r.curve.angle >= 0.0f ? r.curve.banking : -r.curve.banking;
                barriers(r.curve.barriers);
                break;
            case PieceType::Ramp:
                take(r.ramp.width, r.ramp.ground, r.ramp.speed);
                p.height = r.ramp.height;
                // Capping the foot at the ramp's length keeps the divisor L - 0.5 * F in rise()
                // positive.
                p.foot = std::min(r.ramp.foot, r.ramp.length);
                p.barriers = Sides::None;
                break;
            case PieceType::Kicker:
                take(r.kicker.width, r.kicker.ground, r.kicker.speed);
                p.height = r.kicker.height;
                p.barriers = Sides::None;
                break;
            case PieceType::Gap:
                take(0.0f, PieceGround::Default, r.gap.speed);
                p.drop = r.gap.drop;
                p.pit = r.gap.pit;
                p.barriers = Sides::None;
                break;
            case PieceType::Bridge:
                take(r.bridge.width, r.bridge.ground, r.bridge.speed);
                // Default means wood on a bridge, so this has to come after take(), which has just
                // filled in the road's ground.
                if (r.bridge.ground == PieceGround::Default) p.ground = GroundKind::Wood;
                p.slope = r.bridge.slope;
                p.rails = r.bridge.rails;
                p.barriers = Sides::None;
                break;
            case PieceType::Planks:
                take(0.0f, r.planks.ground, r.planks.speed);
                if (r.planks.ground == PieceGround::Default) p.ground = GroundKind::Wood;
                p.plankWidth = r.planks.plankWidth;
                p.spacing = r.planks.spacing;
                // Replaces the road's width that take() left in place: a spacing of 1.6 and planks
                // of 0.4 give 2.0 m.
                p.width = r.planks.spacing + r.planks.plankWidth;
                p.slope = r.planks.slope;
                p.barriers = Sides::None;
                break;
            case PieceType::Bumps:
                take(r.bumps.width, r.bumps.ground, r.bumps.speed);
                p.height = r.bumps.height;
                p.count = r.bumps.count;
                break;
            case PieceType::Tunnel:
                take(r.tunnel.width, r.tunnel.ground, r.tunnel.speed);
                // With no angle the radius stays 0 and curved() is false, matching pieceLength(),
                // which then uses the plain length.
                if (r.tunnel.angle != 0.0f) {
                    p.radius = r.tunnel.radius;
                    p.angle = r.tunnel.angle;
                }
                p.height = r.tunnel.height;
                p.slope = r.tunnel.slope;
                p.barriers = Sides::None;
                break;
        }
        pieces_.push_back(p);
        // Runs once the piece is fully filled in, since frameIn() reads its fields. Only position
        // and heading carry over to the next piece; slope does not, so the surface may change
        // gradient at a joint.
        const PathFrame end = frameIn(pieces_.back(), p.length);
        at = end.centre;
        heading = end.heading;
        distance += p.length;
    }
    length_ = distance;
    // A second pass, because openEnd depends on the piece that follows.
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        PathPiece& p = pieces_[i];
        p.openStart = i == 0 || pieces_[i - 1].type == PieceType::Gap;
        p.openEnd = i + 1 == pieces_.size() || pieces_[i + 1].type == PieceType::Gap;
    }
}

int CoursePath::pieceAt(float s) const {
    if (pieces_.empty()) return -1;
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (s < pieces_[i].end()) return static_cast<int>(i);
    return static_cast<int>(pieces_.size()) - 1;
}

float CoursePath::rise(const PathPiece& p, float local, float* slope) {
    const float L = p.length;
    // Only t is clamped; bumps and sloped pieces use local as given, so a direct caller must keep
    // it between 0 and the length.
    const float t = Clamp(local / L, 0.0f, 1.0f);
    float y = 0.0f, dy = 0.0f;
    switch (p.type) {
        case PieceType::Ramp: {
            if (p.foot <= 0.0f) {
                y = p.height * t;
                dy = p.height / L;
                break;
            }
            // Measured from the low end: the slope grows evenly over the foot to the face's
            // steady slope g, chosen so the whole rise is still the ramp's height.
            const float F = p.foot, H = std::fabs(p.height);
            // The foot averages half the face's slope, so it climbs as much as half its length of
            // face would. With H 3, L 10 and F 4, g is 0.375: the foot ends at 0.75 m by either
            // formula below, and the top is 0.375 * 8 = 3 m.
            const float g = H / (L - 0.5f * F);
            // A falling ramp has its low end last, so u runs backwards from L to 0. Y then goes
            // from H to 0, and adding the negative height gives 0 down to -H.
            const float u = p.height >= 0.0f ? t * L : L - t * L;
            const float Y = u < F ? g * u * u / (2.0f * F) : g * (u - 0.5f * F);
            const float dY = u < F ? g * u / F : g;
            y = p.height >= 0.0f ? Y : p.height + Y;
            dy = p.height >= 0.0f ? dY : -dY;
            break;
        }
        case PieceType::Kicker:
            // A parabola, level at the entry and steepest at the lip: 1 m over 4 m leaves with a
            // gradient of 0.5.
            y = p.height * t * t;
            dy = 2.0f * p.height * t / L;
            break;
        case PieceType::Gap:
            y = -p.drop * t;
            dy = -p.drop / L;
            break;
        case PieceType::Bumps: {
            // Each bump is half a wave of the sine; squaring it makes height and slope zero
            // between bumps and at both ends. Five bumps in 10 m are 2 m long each, the first
            // peaking at 1 m.
            const float w = kPi * static_cast<float>(p.count) / L;
            const float sn = std::sin(w * local);
            y = p.height * sn * sn;
            dy = p.height * 2.0f * sn * std::cos(w * local) * w;
            break;
        }
        default: {
            // The length of a piece is measured on the level, so a slope of 45 degrees climbs one
            // metre per metre of local.
            const float g = std::tan(p.slope * kDeg2Rad);
            y = g * local;
            dy = g;
            break;
        }
    }
    if (slope) *slope = dy;
    return y;
}

float CoursePath::bankAt(const PathPiece& p, float local) {
    if (p.banking == 0.0f) return 0.0f;
    // Eases in and out so the edges meet the pieces either side without a step.
    return p.banking * easeInOut(local, p.length, bankEase(p));
}

float CoursePath::bankEase(const PathPiece& p) {
    // Taking at most 30% at each end leaves at least 40% of the piece at full banking. A 20 m
    // curve eases over 6 m; from 40 m on it is 12 m.
    return std::min(12.0f, p.length * 0.3f);
}

PathFrame CoursePath::frameIn(const PathPiece& p, float local) const {
    local = Clamp(local, 0.0f, p.length);
    PathFrame f;
    f.distance = p.start + local;
    Vec3 flat;
    if (p.curved()) {
        const float sign = p.angle > 0.0f ? 1.0f : -1.0f;
        // The circle's centre lies to the right for a right bend and to the left for a left one.
        // From the origin at heading 0, radius 50 and angle 90, it is at x 50, and the bend ends
        // at x 50, z 50 with heading 90.
        const Vec3 centre = p.origin + flatRightOf(p.heading) * (p.radius * sign);
        f.heading = p.heading + p.angle * (local / p.length);
        flat = centre - flatRightOf(f.heading) * (p.radius * sign);
    } else {
        f.heading = p.heading;
        flat = p.origin + flatForward(p.heading) * local;
    }
    float dy = 0.0f;
    const float y = rise(p, local, &dy);
    f.centre = Vec3(flat.x, p.origin.y + y, flat.z);
    f.forward = glm::normalize(flatForward(f.heading) + Vec3(0.0f, dy, 0.0f));
    f.flatRight = flatRightOf(f.heading);
    // The order of the cross product matters: forward (+Z) by right (+X) gives up (+Y), and
    // swapping them would point it down.
    const Vec3 up0 = glm::cross(f.forward, f.flatRight);
    const float b = bankAt(p, local) * kDeg2Rad;
    // A positive bank tips the right-hand vector downwards, which raises the left edge.
    f.right = glm::normalize(f.flatRight * std::cos(b) - up0 * std::sin(b));
    f.up = glm::normalize(glm::cross(f.forward, f.right));
    return f;
}

PathFrame CoursePath::frameAt(float s) const {
    const int i = pieceAt(s);
    if (i < 0) return PathFrame{};
    const PathPiece& p = pieces_[static_cast<std::size_t>(i)];
    return frameIn(p, s - p.start);
}

Vec3 CoursePath::pointAt(float s, float offset, float height) const {
    const PathFrame f = frameAt(s);
    // The offset follows the banked surface while the height is along world up, not the surface's
    // normal.
    return f.centre + f.right * offset + kWorldUp * height;
}

std::vector<float> CoursePath::rows(const PathPiece& p, float maxStep) const {
    float step = maxStep;
    // At most about three degrees of turn per row, so tight bends get closer rows.
    if (p.curved()) step = std::min(step, p.radius * 3.0f * kDeg2Rad);
    if (p.type == PieceType::Kicker) step = std::min(step, 0.25f);
    if (p.type == PieceType::Ramp && p.foot > 0.0f)
        step = std::min(step, std::max(p.foot / 12.0f, 0.25f));
    if (p.type == PieceType::Bumps)
        step = std::min(step, p.length / (static_cast<float>(p.count) * 12.0f));
    if (p.banking != 0.0f) step = std::min(step, 1.0f);
    // The floor limits how many rows a very tight or short feature can ask for.
    step = std::max(step, 0.05f);
    // Rounding up and spreading the rows evenly keeps them within the step: 10 m at a step of 3
    // gives 4 intervals of 2.5 m and five rows.
    const int n = std::max(1, static_cast<int>(std::ceil(p.length / step)));
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) out.push_back(p.length * static_cast<float>(i) / n);
    return out;
}

}  // namespace sky
