/*
 * Turns the text of a level file into a checked LevelRecord, or into a list of errors. Control
 * runs in stages, each needing the one before: load reads the bytes, parse builds the JSON and
 * fills the record from it, and CourseCheck then judges the record as a course. The check looks at
 * both forms at once, the record for its values and the raw JSON for what the author actually
 * wrote. All stages after the syntax report into one ReadContext, whose state decides whether the
 * caller's record is replaced.
 */
#include "content/course/LevelFile.h"

#include <cmath>
#include <set>

#include "content/course/CoursePath.h"
#include "platform/core/FileRead.h"
#include "platform/core/SceneFile.h"

namespace sky {

namespace {

// Builds the JSON path of a list entry, counted from 0; without a field it names the entry itself,
// as in "/pieces/2".
std::string at(const char* list, std::size_t i, const char* field = nullptr) {
    std::string p = std::string("/") + list + "/" + std::to_string(i);
    if (field) p += std::string("/") + field;
    return p;
}

/// The checks a course needs beyond the types of its values.
class CourseCheck {
public:
    // The document and the record must come from the same text, since index i in a JSON list is
    // taken to be index i in the record's vector. The path is laid here, before any check has run.
    CourseCheck(const Json& doc, const LevelRecord& level, ReadContext& ctx)
        : doc_(doc), level_(level), ctx_(ctx), path_(level) {}

    void run() {
        if (level_.version != 1)
            ctx_.errorAt("/version", "version " + std::to_string(level_.version) +
                                         " is not one this game reads (1)");
        // A wrong version does not stop the piece checks, so both kinds of fault appear in one
        // pass, but it does stop everything after them.
        pieces();
        if (!ctx_.ok()) return;  // the rest is placed along the pieces
        placements();
        scenery();
    }

private:
    // Asks the raw JSON, because a record whose type was left out holds its default and looks the
    // same as one that names it.
    bool hasType(const char* list, std::size_t i) const {
        const Json* items = find(list);
        return items && i < items->size() && (*items)[i].is_object() &&
               (*items)[i].contains("type");
    }
    const Json* find(const char* key) const {
        auto it = doc_.find(key);
        return it == doc_.end() ? nullptr : &*it;
    }

    void pieces() {
        const auto& ps = level_.pieces;
        if (ps.empty()) {
            ctx_.errorAt("/pieces", "a course needs at least one piece");
            return;
        }
        // Returns before the loop, so an oversized list gives one message rather than one per
        // piece.
        if (ps.size() > LevelFile::kMaxPieces) {
            ctx_.errorAt("/pieces", std::to_string(ps.size()) + " pieces; at most " +
                                        std::to_string(LevelFile::kMaxPieces));
            return;
        }
        float total = 0.0f;
        for (std::size_t i = 0; i < ps.size(); ++i) {
            const CoursePieceRecord& p = ps[i];
            if (!hasType("pieces", i)) {
                ctx_.errorAt(at("pieces", i), "a piece needs a \"type\"");
                continue;
            }
            // Relies on the path holding one laid piece per record, in the same order. Its width
            // is used below instead of the record's, where 0 stands for the road's width.
            const PathPiece& laid = path_.pieces()[i];
            // A tunnel with angle 0 is straight and its radius means nothing, so it skips these
            // checks; the missing angle error can therefore only concern a Curve.
            if (p.type == PieceType::Curve ||
                (p.type == PieceType::Tunnel && p.tunnel.angle != 0)) {
                const float radius = p.type == PieceType::Curve ? p.curve.radius : p.tunnel.radius;
                const float angle = p.type == PieceType::Curve ? p.curve.angle : p.tunnel.angle;
                if (angle == 0.0f) ctx_.errorAt(at("pieces", i, "angle"), "a curve needs an angle");
                // Half the width plus 1 m keeps the inner edge at least 1 m from the centre of the
                // bend: a road 8 m wide needs a radius of 5 m.
                if (radius < laid.width * 0.5f + 1.0f)
                    ctx_.errorAt(at("pieces", i, "radius"),
                                 "radius " + numberText(radius) + " m is too tight for a road " +
                                     numberText(laid.width) + " m wide (at least " +
                                     numberText(laid.width * 0.5f + 1.0f) + ")");
            }
            // The face steepens towards the lip, where its slope is taken as twice the average. A
            // kicker 6 m long and 1.5 m high gives 2 * 1.5 / 6 = 0.5, about 27 degrees.
            if (p.type == PieceType::Kicker &&
                std::atan(2.0f * p.kicker.height / p.kicker.length) * kRad2Deg > 60.0f)
                ctx_.errorAt(at("pieces", i, "height"),
                             "a kicker " + numberText(p.kicker.height) + " m high and " +
                                 numberText(p.kicker.length) +
                                 " m long would leave at more than 60 degrees");
            // The absolute value holds ramps down to the same limit: 10 m of length allows about
            // 11.9 m of rise or fall.
            if (p.type == PieceType::Ramp &&
                std::fabs(p.ramp.height) > p.ramp.length * std::tan(50.0f * kDeg2Rad))
                ctx_.errorAt(at("pieces", i, "height"), "a ramp steeper than 50 degrees");
            if (p.type == PieceType::Planks && p.planks.spacing <= p.planks.plankWidth)
                ctx_.errorAt(at("pieces", i, "spacing"),
                             "planks " + numberText(p.planks.plankWidth) +
                                 " m wide need more than that between their centres");
            if (p.type == PieceType::Gap) {
                // Testing the first index here also keeps ps[i - 1] below within the list.
                if (i == 0 || i + 1 == ps.size())
                    ctx_.errorAt(at("pieces", i), "a course cannot start or end with a gap");
                else if (ps[i - 1].type == PieceType::Gap)
                    ctx_.errorAt(at("pieces", i), "two gaps in a row");
            }
            // Uses the laid length, as a curve is given by radius and angle; gaps count too.
            total += laid.length;
        }
        if (total > LevelFile::kMaxLength)
            ctx_.errorAt("/pieces", "a course " + numberText(total) + " m long; at most " +
                                        numberText(LevelFile::kMaxLength));
    }

    /// A distance along the path: inside it, and (for what stands on the road) not in a gap.
    bool along(const std::string& where, float value, bool onRoad) {
        const float L = path_.length();
        // NaN compares false with everything, so it needs the explicit test. On a 500 m course
        // anything from -500 to 500 passes.
        if (!std::isfinite(value) || value < -L || value > L) {
            ctx_.errorAt(where, numberText(value) + " m is not on the course, which is " +
                                    numberText(L) + " m long");
            return false;
        }
        if (onRoad) {
            // Negative distances are resolved first, so -10 is looked up near the end of the
            // course.
            const int i = path_.pieceAt(path_.resolve(value));
            if (i >= 0 && path_.pieces()[static_cast<std::size_t>(i)].type == PieceType::Gap) {
                ctx_.errorAt(where, numberText(value) + " m lies over a gap");
                return false;
            }
        }
        return true;
    }
    void positive(const std::string& where, const Vec3& size, bool zeroMeansAuto) {
        const bool allZero = size.x == 0 && size.y == 0 && size.z == 0;
        // Only three zeros together ask for the automatic size; 0 by 4 by 6 is still an error.
        if (zeroMeansAuto && allZero) return;
        // Written as a negation so that a NaN side fails as well.
        if (!(size.x > 0 && size.y > 0 && size.z > 0) || size.x > 20000 || size.y > 20000 ||
            size.z > 20000)
            ctx_.errorAt(where, "every side of a box must be above 0 and at most 20000 m");
    }

    void placements() {
        // Only the start has to stand on road; the other places may lie over a gap.
        along("/start/at", level_.start.at, true);
        along("/finish/at", level_.finish.at, false);
        positive("/finish/size", level_.finish.size, true);
        positive("/outOfMap/size", level_.outOfMap.size, true);
        for (std::size_t i = 0; i < level_.deathZones.size(); ++i) {
            along(at("deathZones", i, "at"), level_.deathZones[i].at, false);
            positive(at("deathZones", i, "size"), level_.deathZones[i].size, false);
        }
        for (std::size_t i = 0; i < level_.gasStations.size(); ++i) {
            along(at("gasStations", i, "at"), level_.gasStations[i].at, false);
            positive(at("gasStations", i, "size"), level_.gasStations[i].size, false);
        }
        if (level_.obstacles.size() > LevelFile::kMaxObstacles)
            ctx_.errorAt("/obstacles",
                         "more than " + std::to_string(LevelFile::kMaxObstacles) + " obstacles");
        for (std::size_t i = 0; i < level_.obstacles.size(); ++i) {
            if (!hasType("obstacles", i))
                ctx_.errorAt(at("obstacles", i), "an obstacle needs a \"type\"");
            along(at("obstacles", i, "at"), level_.obstacles[i].at, false);
            positive(at("obstacles", i, "size"), level_.obstacles[i].size, false);
        }
        std::size_t copies = 0;
        for (std::size_t i = 0; i < level_.props.size(); ++i) {
            if (!hasType("props", i)) ctx_.errorAt(at("props", i), "a prop needs a \"type\"");
            along(at("props", i, "at"), level_.props[i].at, false);
            // Counts copies, not entries: 21 props of 500 copies make 10500 and are refused. The
            // field's range starts at 1, so the cast meets no negative count.
            copies += static_cast<std::size_t>(level_.props[i].count);
        }
        if (copies > LevelFile::kMaxProps)
            ctx_.errorAt("/props", std::to_string(copies) + " props; at most " +
                                       std::to_string(LevelFile::kMaxProps));
        for (std::size_t i = 0; i < level_.route.size(); ++i)
            along(at("route", i, "at"), level_.route[i].at, false);
    }

    void scenery() {
        const CourseSceneryRecord& s = level_.scenery;
        if (s.fogEnd <= s.fogStart)
            ctx_.errorAt("/scenery/fogEnd", "fog must end (" + numberText(s.fogEnd) +
                                                " m) further away than it starts (" +
                                                numberText(s.fogStart) + " m)");
        // Equal distances fail too, as they leave no band to scatter in. The message uses the
        // file's "near" and "far", not the members' names.
        auto scatter = [&](const char* name, const CourseScatterRecord& r) {
            if (r.furthest <= r.nearest)
                ctx_.errorAt(std::string("/scenery/") + name + "/far",
                             "\"far\" must be beyond \"near\"");
        };
        scatter("trees", s.trees);
        scatter("rocks", s.rocks);
    }

    const Json& doc_;
    const LevelRecord& level_;
    ReadContext& ctx_;
    CoursePath path_;
};

}  // namespace

bool LevelFile::parse(std::string_view text, const std::string& name, LevelRecord& out,
                      std::vector<std::string>& errors, std::vector<std::string>* warnings) {
    // The engine's reader of data files: the place of a syntax error as "line L, column C",
    // a key given twice or nesting too deep as a path in the document.
    Json doc;
    std::string error;
    if (!parseJsonText(text, kMaxDepth, doc, &error)) {
        errors.push_back(name + ": " + error);
        return false;
    }
    ReadContext ctx;
    ctx.file = name;
    // Filled separately so that a failed read leaves the caller's record untouched.
    LevelRecord level;
    readFields(doc, level, ctx);
    // Runs only on a cleanly read record, so the course rules never judge fields that failed to
    // read.
    if (ctx.ok()) CourseCheck(doc, level, ctx).run();
    // Warnings are handed over even when the file is refused. Both lists are appended to, never
    // cleared.
    if (warnings) warnings->insert(warnings->end(), ctx.warnings.begin(), ctx.warnings.end());
    errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    if (!ctx.ok()) return false;
    out = std::move(level);
    return true;
}

bool LevelFile::load(const std::string& path, LevelRecord& out, std::vector<std::string>& errors,
                     std::vector<std::string>* warnings) {
    // The printable form is for messages only; the file is opened by the path as given.
    const std::string name = printableText(path, 1024);
    std::string text, error;
    if (!readDataFile(assetPath(path), kMaxBytes, text, &error)) {
        errors.push_back(name + ": " + error);
        return false;
    }
    return parse(text, name, out, errors, warnings);
}

}  // namespace sky
