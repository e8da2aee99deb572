#pragma once
// The course's centre line: the pieces of a level laid end to end, each starting where the
// one before it ended. Everything else in the kit is placed by the path: the geometry of a
// piece is swept along its frames, and volumes, props and route points stand at a distance
// along it and an offset across it.
#include <vector>

#include "content/course/LevelRecords.h"
#include "platform/core/MathUtil.h"

namespace sky {

/// Where the road is at one distance along the path.
struct PathFrame {
    Vec3 centre{0.0f};                 ///< on the surface, at the centre line
    Vec3 forward{0.0f, 0.0f, 1.0f};    ///< along the road, climbing with its slope
    Vec3 right{1.0f, 0.0f, 0.0f};      ///< across the road, tilted with its banking
    Vec3 up{0.0f, 1.0f, 0.0f};         ///< the surface's normal
    Vec3 flatRight{1.0f, 0.0f, 0.0f};  ///< across the road, level
    float heading = 0.0f;              ///< degrees about up, 0 = +Z
    float distance = 0.0f;             ///< m along the path from its origin
};

/// One piece laid out: its record's values with the road's defaults filled in.
struct PathPiece {
    int index = 0;  ///< in the level's list
    PieceType type = PieceType::Straight;
    float start = 0.0f;    ///< m along the path
    float length = 0.0f;   ///< m of centre line
    Vec3 origin{0.0f};     ///< centre of the surface where it starts
    float heading = 0.0f;  ///< degrees, where it starts
    float width = 8.0f;    ///< m, edge to edge
    GroundKind ground = GroundKind::Asphalt;
    Sides barriers = Sides::None;
    float speed = 60.0f;   ///< km/h, the autopilot's target on it
    float radius = 0.0f;   ///< m; 0 when straight
    float angle = 0.0f;    ///< degrees, + right
    float slope = 0.0f;    ///< degrees
    float banking = 0.0f;  ///< degrees, + lifts the left edge (curves: already turned outward)
    float height = 0.0f;   ///< m: rise, lip, bump height, clearance
    float drop = 0.0f;     ///< m, gaps
    float foot = 0.0f;     ///< m, ramps: the eased stretch at the low end
    int count = 0;         ///< bumps
    float plankWidth = 0.0f;
    float spacing = 0.0f;
    bool rails = false;
    bool pit = false;
    bool openStart = false;  ///< nothing drivable joins it at its start (a gap, or the start)
    bool openEnd = false;    ///< nothing drivable joins it at its end

    float end() const { return start + length; }
    bool curved() const { return radius > 0.0f && angle != 0.0f; }
};

class CoursePath {
public:
    explicit CoursePath(const LevelRecord& level);

    /// The length of a piece's centre line as its record describes it.
    static float pieceLength(const CoursePieceRecord& piece);

    const std::vector<PathPiece>& pieces() const { return pieces_; }
    float length() const { return length_; }

    /// A distance as the file writes it ("at": negative counts back from the end).
    float resolve(float at) const { return at < 0.0f ? length_ + at : at; }
    /// The piece that holds distance `s` (the last one past the end); -1 for an empty path.
    int pieceAt(float s) const;
    /// The frame at distance `s` (clamped to the path). Over a gap it lies on the straight
    /// line between the lips.
    PathFrame frameAt(float s) const;
    /// The frame `local` metres into piece `p`.
    PathFrame frameIn(const PathPiece& p, float local) const;
    /// A point at distance `s`, `offset` metres across the surface (tilted with its banking)
    /// and `height` metres straight up from there.
    Vec3 pointAt(float s, float offset, float height = 0.0f) const;

    /// Distances into piece `p` for the rows of its geometry: both ends, and no two more
    /// than `maxStep` apart (closer in bends, on kickers and over bumps).
    std::vector<float> rows(const PathPiece& p, float maxStep = 2.0f) const;

    /// Height of the surface above the piece's start at `local` metres in, and its rate of
    /// change along the path.
    static float rise(const PathPiece& p, float local, float* slope = nullptr);
    /// Banking in degrees at `local` metres in (+ lifts the left edge).
    static float bankAt(const PathPiece& p, float local);
    /// Metres at each end of a piece over which its banking eases in and out.
    static float bankEase(const PathPiece& p);

private:
    std::vector<PathPiece> pieces_;
    float length_ = 0.0f;
};

}  // namespace sky
