#pragma once
// The pieces of a level file, one record per type of piece (the format as a whole is
// described in LevelRecords.h). A piece in the file is one JSON object: its "type" and the
// fields of that type side by side.
#include <array>
#include <string_view>

#include "platform/core/Fields.h"

namespace sky {

enum class GroundKind { Asphalt, Gravel, Grass, Dirt, Ice, Snow, Wood, Concrete };
constexpr std::array<std::string_view, 8> enumNames(GroundKind) {
    return {"Asphalt", "Gravel", "Grass", "Dirt", "Ice", "Snow", "Wood", "Concrete"};
}
inline constexpr int kGroundKindCount = 8;
/// The ground's name: its tag, its physics material's name and its texture's name.
std::string_view groundName(GroundKind kind);

/// A piece's ground; Default takes the road's (a bridge's and planks': Wood).
enum class PieceGround { Default, Asphalt, Gravel, Grass, Dirt, Ice, Snow, Wood, Concrete };
constexpr std::array<std::string_view, 9> enumNames(PieceGround) {
    return {"Default", "Asphalt", "Gravel", "Grass", "Dirt", "Ice", "Snow", "Wood", "Concrete"};
}

enum class PieceType { Straight, Curve, Ramp, Kicker, Gap, Bridge, Planks, Bumps, Tunnel };
constexpr std::array<std::string_view, 9> enumNames(PieceType) {
    return {"Straight", "Curve", "Ramp", "Kicker", "Gap", "Bridge", "Planks", "Bumps", "Tunnel"};
}
inline constexpr int kPieceTypeCount = 9;

/// Which edges carry barriers; Default takes the road's.
enum class Sides { Default, None, Left, Right, Both };
constexpr std::array<std::string_view, 5> enumNames(Sides) {
    return {"Default", "None", "Left", "Right", "Both"};
}

// ---- the road's pieces ------------------------------------------------------------------

struct StraightPiece {
    float length = 20.0f;  ///< m
    float width = 0.0f;    ///< m, 0 = the road's
    float slope = 0.0f;    ///< degrees, + climbs
    float banking = 0.0f;  ///< degrees, + lifts the left edge
    PieceGround ground = PieceGround::Default;
    Sides barriers = Sides::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{1, 5000});
        v("width", width, Range{0, 60});
        v("slope", slope, Range{-30, 30});
        v("banking", banking, Range{-45, 45});
        v("ground", ground);
        v("barriers", barriers);
        v("speed", speed, Range{0, 400});
    }
};

struct CurvePiece {
    float radius = 40.0f;  ///< m, to the centre line
    float angle = 45.0f;   ///< degrees, + turns right, - left
    float width = 0.0f;    ///< m, 0 = the road's
    float slope = 0.0f;    ///< degrees, + climbs
    float banking = 0.0f;  ///< degrees, + lifts the outer edge
    PieceGround ground = PieceGround::Default;
    Sides barriers = Sides::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("radius", radius, Range{4, 5000});
        v("angle", angle, Range{-360, 360});
        v("width", width, Range{0, 60});
        v("slope", slope, Range{-30, 30});
        v("banking", banking, Range{-45, 45});
        v("ground", ground);
        v("barriers", barriers);
        v("speed", speed, Range{0, 400});
    }
};

struct RampPiece {
    float length = 12.0f;  ///< m, along the ground
    float height = 2.0f;   ///< m risen over the length (negative: a ramp down)
    /// m at the low end (the start of a ramp up, the end of a ramp down) over which the slope
    /// eases in from level, so a fast car rolls onto the face instead of striking its edge;
    /// 0 = a plain wedge. At most the ramp's length.
    float foot = 0.0f;
    float width = 0.0f;  ///< m, 0 = the road's
    PieceGround ground = PieceGround::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{1, 500});
        v("height", height, Range{-50, 50});
        v("foot", foot, Range{0, 500});
        v("width", width, Range{0, 60});
        v("ground", ground);
        v("speed", speed, Range{0, 400});
    }
};

struct KickerPiece {
    float length = 5.0f;  ///< m, along the ground
    float height = 1.2f;  ///< m, of the lip above the kicker's foot
    float width = 0.0f;   ///< m, 0 = the road's
    PieceGround ground = PieceGround::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{1, 100});
        v("height", height, Range{0.1, 30});
        v("width", width, Range{0, 60});
        v("ground", ground);
        v("speed", speed, Range{0, 400});
    }
};

struct GapPiece {
    float length = 8.0f;  ///< m, lip to lip
    float drop = 0.0f;    ///< m the far side lies lower (negative: higher)
    bool pit = true;      ///< a death zone fills the gap below its lower lip
    float speed = 0.0f;   ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{0.5, 300});
        v("drop", drop, Range{-50, 200});
        v("pit", pit);
        v("speed", speed, Range{0, 400});
    }
};

struct BridgePiece {
    float length = 30.0f;  ///< m
    float width = 4.0f;    ///< m, edge to edge of the deck
    float slope = 0.0f;    ///< degrees
    bool rails = true;     ///< a low rail along each edge
    PieceGround ground = PieceGround::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{1, 2000});
        v("width", width, Range{1, 60});
        v("slope", slope, Range{-30, 30});
        v("rails", rails);
        v("ground", ground);
        v("speed", speed, Range{0, 400});
    }
};

struct PlanksPiece {
    float length = 20.0f;     ///< m
    float plankWidth = 0.7f;  ///< m, of each plank
    float spacing = 1.6f;     ///< m between the two planks' centres (the car's track)
    float slope = 0.0f;       ///< degrees
    PieceGround ground = PieceGround::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{1, 2000});
        v("plankWidth", plankWidth, Range{0.2, 5});
        v("spacing", spacing, Range{0.3, 10});
        v("slope", slope, Range{-30, 30});
        v("ground", ground);
        v("speed", speed, Range{0, 400});
    }
};

struct BumpsPiece {
    float length = 30.0f;  ///< m
    float height = 0.3f;   ///< m, of each bump
    int count = 5;         ///< bumps over the length
    float width = 0.0f;    ///< m, 0 = the road's
    PieceGround ground = PieceGround::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{1, 2000});
        v("height", height, Range{0.02, 5});
        v("count", count, Range{1, 200});
        v("width", width, Range{0, 60});
        v("ground", ground);
        v("speed", speed, Range{0, 400});
    }
};

struct TunnelPiece {
    float length = 40.0f;  ///< m, when straight
    float radius = 60.0f;  ///< m, when curved
    float angle = 0.0f;    ///< degrees; 0 = straight
    float width = 0.0f;    ///< m, 0 = the road's
    float height = 5.5f;   ///< m of clearance above the road
    float slope = 0.0f;    ///< degrees
    PieceGround ground = PieceGround::Default;
    float speed = 0.0f;  ///< km/h, 0 = the road's

    template <class V>
    void fields(V& v) {
        v("length", length, Range{1, 5000});
        v("radius", radius, Range{4, 5000});
        v("angle", angle, Range{-360, 360});
        v("width", width, Range{0, 60});
        v("height", height, Range{2.5, 40});
        v("slope", slope, Range{-30, 30});
        v("ground", ground);
        v("speed", speed, Range{0, 400});
    }
};

/// One piece: "type" and the fields of that type, side by side in one JSON object.
struct CoursePieceRecord {
    PieceType type = PieceType::Straight;
    StraightPiece straight;
    CurvePiece curve;
    RampPiece ramp;
    KickerPiece kicker;
    GapPiece gap;
    BridgePiece bridge;
    PlanksPiece planks;
    BumpsPiece bumps;
    TunnelPiece tunnel;

    template <class V>
    void fields(V& v) {
        // The type is read first, so the rest of the list (and the check for unknown
        // fields) is that of the piece the file names.
        v("type", type);
        switch (type) {
            case PieceType::Straight:
                straight.fields(v);
                break;
            case PieceType::Curve:
                curve.fields(v);
                break;
            case PieceType::Ramp:
                ramp.fields(v);
                break;
            case PieceType::Kicker:
                kicker.fields(v);
                break;
            case PieceType::Gap:
                gap.fields(v);
                break;
            case PieceType::Bridge:
                bridge.fields(v);
                break;
            case PieceType::Planks:
                planks.fields(v);
                break;
            case PieceType::Bumps:
                bumps.fields(v);
                break;
            case PieceType::Tunnel:
                tunnel.fields(v);
                break;
        }
    }
};

}  // namespace sky
