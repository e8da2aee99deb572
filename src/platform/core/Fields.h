#pragma once
// Field lists. A settings record or a component declares its stored fields once:
//
//   struct VehicleBrakesClass {
//       float brakeSlowly = 2.5f;  ///< m/s^2
//       template <class V> void fields(V& v) { v("brakeSlowly", brakeSlowly); }
//   };
//
// The same list drives JSON load (JsonReader) and save (JsonWriter) with the exact field
// names, and any inspector. Loading checks types and reports faults with the JSON path.
// Other modules extend the set of field types by overloading jsonRead/jsonWrite for their
// own types in namespace sky.
//
// An enum is stored as its number unless it names its values with a function found next to
// it by argument-dependent lookup, in the order of the values 0..N-1:
//
//   enum class LightKind { Directional, Point, Spot };
//   constexpr std::array<std::string_view, 3> enumNames(LightKind) {
//       return {"Directional", "Point", "Spot"};
//   }
//
// Such an enum is written by name and read from a name or an in-range number, so a file can
// never put a value into it that the code does not know.
//
// A field may carry one hint after its value, for the readers:
//
//   v("maxAngle", maxAngle, Range{5, 70});    // the limits a designer may enter
//   v("gearsArray", gearsArray, FixedLength{});  // one entry per gear, whatever the file says
//
// A value of the wrong kind (a string for a number, a fraction for an integer, a name the
// enum does not have) is an error. A number outside the field's range is brought inside it
// with a warning naming the file, the field, the value and the range; a number that is not
// finite is refused with a warning and the field keeps its value.
#include <array>
#include <cmath>
#include <concepts>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/MathUtil.h"
#include "platform/core/Ref.h"

namespace sky {

using Json = nlohmann::json;

/// The limits a designer may enter for a number (for a list: for each entry).
struct Range {
    double min;
    double max;
};

/// A list whose length the code fixes: a file changes the entries it gives, counted from the
/// first, and the rest keep their values; a longer list is an error.
struct FixedLength {};

/// A number as a designer would write it: whole numbers without a fraction, others in the
/// fewest digits that read back as the same value.
std::string numberText(double d);
std::string numberText(float f);

/// Text from a file made safe for a message: at most `longest` bytes, cut between characters,
/// with control characters and bytes that are not UTF-8 shown as \xNN (a damaged file must
/// not put raw bytes into the log or into a report written as JSON).
std::string printableText(std::string_view s, std::size_t longest = 80);
/// printableText in double quotes, with "..." inside them when it was cut.
std::string quotedText(std::string_view s, std::size_t longest = 80);

/// Where a load is and what went wrong so far.
class ReadContext {
public:
    std::string file;                   ///< named in every message
    std::vector<std::string> errors;    ///< "file: /path: message"
    std::vector<std::string> warnings;  ///< unknown fields and the like
    bool reportUnknownFields = true;
    /// Resolves an object reference written in the file ("id" or "/Root/Child").
    std::function<GameObject*(std::string_view)> resolveObject;
    /// Work that must wait until every object of the file exists (references).
    std::vector<std::function<void()>> fixups;
    /// Longest array accepted, so a bad file cannot ask for gigabytes.
    std::size_t maxArrayLength = 1u << 20;
    /// Most object references one load may hold (each waits in `fixups`).
    std::size_t maxReferences = 1u << 16;
    /// Messages kept of each kind; a broken file of a million bad entries is still counted
    /// (errorCount) but does not fill the memory with messages.
    std::size_t maxMessages = 200;

    std::string path() const;
    /// Enters a key; '~' and '/' in it are escaped as in a JSON pointer.
    void push(std::string_view key);
    void push(std::size_t index) { path_.push_back(std::to_string(index)); }
    void pop() { path_.pop_back(); }
    void error(std::string_view message);
    /// An error found away from the current path (references resolve after the read).
    void errorAt(std::string_view where, std::string_view message);
    void warning(std::string_view message);
    /// A warning about a place away from the current path (repairs made after a read).
    void warningAt(std::string_view where, std::string_view message);
    /// Every error so far, kept or not. Compare it before and after a read to learn whether
    /// that read failed.
    std::size_t errorCount() const { return errors.size() + droppedErrors_; }
    bool ok() const { return errorCount() == 0; }
    void runFixups();

private:
    std::vector<std::string> path_;
    std::size_t droppedErrors_ = 0;
    std::size_t droppedWarnings_ = 0;
};

class WriteContext {
public:
    /// How a referenced object is written (an id or a path); null writes null.
    std::function<Json(const GameObject*)> objectId;
};

/// Collects the declared names of a field list (used to spot unknown fields).
struct FieldNameCollector {
    static constexpr bool reading = false;
    std::vector<const char*> names;
    template <class T, class... Extra>
    void operator()(const char* name, T&, Extra&&...) {
        names.push_back(name);
    }
};

template <class T>
concept HasFields = requires(T& t, FieldNameCollector& v) {
    t.fields(v);
};

// ---- reading ---------------------------------------------------------------------------

inline void jsonRead(const Json& j, bool& v, ReadContext& ctx) {
    if (j.is_boolean())
        v = j.get<bool>();
    else
        ctx.error("expected true or false, found " + std::string(j.type_name()));
}

inline void jsonRead(const Json& j, std::string& v, ReadContext& ctx) {
    if (j.is_string())
        v = j.get<std::string>();
    else
        ctx.error("expected a string, found " + std::string(j.type_name()));
}

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) void jsonRead(const Json& j, T& v,
                                                                          ReadContext& ctx) {
    // std::in_range compares across signedness, so 64-bit unsigned fields (seeds) take their
    // whole range and a negative number never wraps into one.
    if (j.is_number_float() && !std::isfinite(j.get<double>())) {
        ctx.warning(numberText(j.get<double>()) + " is not a finite number; kept " +
                    std::to_string(v));
    } else if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (std::in_range<T>(u))
            v = static_cast<T>(u);
        else
            ctx.error("integer " + std::to_string(u) + " out of range");
    } else if (j.is_number_integer()) {
        auto s = j.get<long long>();
        if (std::in_range<T>(s))
            v = static_cast<T>(s);
        else
            ctx.error("integer " + std::to_string(s) + " out of range");
    } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>()) {
        // Whole numbers written as 3.0 are fine while a double holds them exactly; the range
        // check comes before the cast, which is undefined for values the type cannot hold.
        double d = j.get<double>();
        if (std::fabs(d) > 9e15 || !std::in_range<T>(static_cast<long long>(d)))
            ctx.error("integer out of range");
        else
            v = static_cast<T>(static_cast<long long>(d));
    } else {
        ctx.error("expected an integer, found " + std::string(j.type_name()));
    }
}

template <class T>
requires std::is_floating_point_v<T>
void jsonRead(const Json& j, T& v, ReadContext& ctx) {
    if (!j.is_number()) {
        ctx.error("expected a number, found " + std::string(j.type_name()));
        return;
    }
    // Such a value can only come from a document built in code (the parser refuses them); it
    // would spread through every sum it enters, so the field keeps what it had.
    double d = j.get<double>();
    if (!std::isfinite(d))
        ctx.warning(numberText(d) + " is not a finite number; kept " + numberText(v));
    else if (std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
        ctx.error("number out of range");
    else
        v = static_cast<T>(d);
}

template <class T>
concept Enum = std::is_enum_v<T>;
template <class T>
concept NamedEnum = Enum<T> && requires(T t) {
    { enumNames(t).size() } -> std::convertible_to<std::size_t>;
};

template <Enum T>
void jsonRead(const Json& j, T& v, ReadContext& ctx) {
    std::underlying_type_t<T> raw{};
    std::size_t before = ctx.errorCount();
    jsonRead(j, raw, ctx);
    if (ctx.errorCount() == before) v = static_cast<T>(raw);
}

template <NamedEnum T>
void jsonRead(const Json& j, T& v, ReadContext& ctx) {
    const auto names = enumNames(T{});
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (s == names[i]) {
                v = static_cast<T>(i);
                return;
            }
    } else if (j.is_number_integer()) {
        bool inRange = j.is_number_unsigned()
                           ? j.get<unsigned long long>() < names.size()
                           : j.get<long long>() >= 0 &&
                                 j.get<long long>() < static_cast<long long>(names.size());
        if (inRange) {
            v = static_cast<T>(j.get<long long>());
            return;
        }
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) list += ", ";
        list += names[i];
    }
    std::string found = j.is_string() ? quotedText(j.get_ref<const std::string&>(), 64)
                                      : printableText(j.dump(), 64);
    ctx.error("expected one of " + list + ", found " + found);
}

template <int N>
void jsonReadFloats(const Json& j, float* out, ReadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
        ctx.error("expected an array of " + std::to_string(N) + " numbers");
        return;
    }
    float tmp[N];
    std::size_t before = ctx.errorCount();
    for (int i = 0; i < N; ++i) {
        ctx.push(static_cast<std::size_t>(i));
        tmp[i] = out[i];
        jsonRead(j[static_cast<std::size_t>(i)], tmp[i], ctx);
        ctx.pop();
    }
    if (ctx.errorCount() == before)
        for (int i = 0; i < N; ++i) out[i] = tmp[i];
}

inline void jsonRead(const Json& j, glm::vec2& v, ReadContext& ctx) {
    jsonReadFloats<2>(j, &v.x, ctx);
}
inline void jsonRead(const Json& j, glm::vec3& v, ReadContext& ctx) {
    jsonReadFloats<3>(j, &v.x, ctx);
}
inline void jsonRead(const Json& j, glm::vec4& v, ReadContext& ctx) {
    jsonReadFloats<4>(j, &v.x, ctx);
}
/// Rotations are stored as Euler angles in degrees, as a designer reads them.
inline void jsonRead(const Json& j, glm::quat& q, ReadContext& ctx) {
    Vec3 e = EulerFromQuat(q);
    std::size_t before = ctx.errorCount();
    jsonRead(j, e, ctx);
    if (ctx.errorCount() == before) q = QuatFromEuler(e);
}

template <class T>
void jsonRead(const Json& j, std::vector<T>& v, ReadContext& ctx);
template <class T, std::size_t N>
void jsonRead(const Json& j, std::array<T, N>& v, ReadContext& ctx);
template <class T>
void jsonRead(const Json& j, Ref<T>& v, ReadContext& ctx);
template <class T>
requires HasFields<T>
void jsonRead(const Json& j, T& v, ReadContext& ctx);

/// A number read into a field with limits: outside them it is brought to the nearer one,
/// with a warning; a value of the wrong kind is left to the plain reader's error.
template <class T>
requires(std::is_arithmetic_v<T> &&
         !std::is_same_v<T, bool>) void jsonReadInRange(const Json& j, T& v, const Range& range,
                                                        ReadContext& ctx) {
    if (!j.is_number() || (j.is_number_float() && !std::isfinite(j.get<double>()))) {
        jsonRead(j, v, ctx);
        return;
    }
    const double d = j.get<double>();
    if constexpr (std::is_integral_v<T>) {
        if (std::floor(d) != d) {
            jsonRead(j, v, ctx);
            return;
        }
    }
    if (d >= range.min && d <= range.max) {
        jsonRead(j, v, ctx);
        return;
    }
    const double to = d < range.min ? range.min : range.max;
    ctx.warning(numberText(d) + " is outside the range " + numberText(range.min) + " to " +
                numberText(range.max) + "; set to " + numberText(to));
    v = static_cast<T>(to);
}

template <class T>
void jsonReadInRange(const Json& j, std::vector<T>& v, const Range& range, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.error("expected an array, found " + std::string(j.type_name()));
        return;
    }
    if (j.size() > ctx.maxArrayLength) {
        ctx.error("array of " + std::to_string(j.size()) + " entries is too long");
        return;
    }
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.push(i);
        jsonReadInRange(j[i], v[i], range, ctx);
        ctx.pop();
    }
}

/// A list of a length the code fixes: the entries given replace the first ones; a record
/// entry given as {} keeps every value of the entry it stands for.
template <class T>
void jsonReadFixedLength(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.error("expected an array, found " + std::string(j.type_name()));
        return;
    }
    const std::size_t n = v.size();
    if (j.size() > n) {
        ctx.error("expected at most " + std::to_string(n) + " entries, found " +
                  std::to_string(j.size()));
        return;
    }
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.push(i);
        jsonRead(j[i], v[i], ctx);
        ctx.pop();
    }
    if (j.size() < n)
        ctx.warning(std::to_string(j.size()) + " of " + std::to_string(n) +
                    " entries given; entries " + std::to_string(j.size()) + " to " +
                    std::to_string(n - 1) + " keep their values");
}

/// Reads the fields present in `j` into a record; absent fields keep their values.
struct JsonReader {
    static constexpr bool reading = true;
    const Json& j;
    ReadContext& ctx;
    template <class T>
    void operator()(const char* name, T& value) {
        if (const Json* field = enter(name)) {
            jsonRead(*field, value, ctx);
            ctx.pop();
        }
    }
    template <class T>
    void operator()(const char* name, T& value, const Range& range) {
        if (const Json* field = enter(name)) {
            jsonReadInRange(*field, value, range, ctx);
            ctx.pop();
        }
    }
    template <class T>
    void operator()(const char* name, std::vector<T>& value, FixedLength) {
        if (const Json* field = enter(name)) {
            jsonReadFixedLength(*field, value, ctx);
            ctx.pop();
        }
    }

private:
    const Json* enter(const char* name) {
        auto it = j.find(name);
        if (it == j.end()) return nullptr;
        ctx.push(name);
        return &*it;
    }
};

/// A record that must look over its values once a file has set them (to repair what would
/// break it, or to note that its wiring needs a check) declares
///   void onFieldsRead(ReadContext& ctx);
template <class T>
concept ChecksFieldsRead = requires(T& t, ReadContext& ctx) {
    t.onFieldsRead(ctx);
};

template <class T>
requires HasFields<T>
void readFields(const Json& j, T& v, ReadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected an object, found " + std::string(j.type_name()));
        return;
    }
    const std::size_t before = ctx.errorCount();
    JsonReader reader{j, ctx};
    v.fields(reader);
    if (ctx.reportUnknownFields) {
        FieldNameCollector names;
        v.fields(names);
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (const char* n : names.names)
                if (key == n) known = true;
            if (!known) {
                ctx.push(key);
                ctx.warning("unknown field " + quotedText(key) + " ignored");
                ctx.pop();
            }
        }
    }
    // A read that failed is refused as a whole; there is nothing to look over.
    if constexpr (ChecksFieldsRead<T>)
        if (ctx.errorCount() == before) v.onFieldsRead(ctx);
}

template <class T>
requires HasFields<T>
void jsonRead(const Json& j, T& v, ReadContext& ctx) {
    readFields(j, v, ctx);
}

template <class T>
void jsonRead(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) {
        ctx.error("expected an array, found " + std::string(j.type_name()));
        return;
    }
    if (j.size() > ctx.maxArrayLength) {
        ctx.error("array of " + std::to_string(j.size()) + " entries is too long");
        return;
    }
    // Entries present in the file replace the list; existing entries keep their defaults
    // for fields the file leaves out.
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        ctx.push(i);
        if constexpr (std::is_same_v<T, bool>) {
            bool b = v[i];
            jsonRead(j[i], b, ctx);
            v[i] = b;
        } else {
            jsonRead(j[i], v[i], ctx);
        }
        ctx.pop();
    }
}

template <class T, std::size_t N>
void jsonRead(const Json& j, std::array<T, N>& v, ReadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
        ctx.error("expected an array of " + std::to_string(N) + " entries");
        return;
    }
    for (std::size_t i = 0; i < N; ++i) {
        ctx.push(i);
        jsonRead(j[i], v[i], ctx);
        ctx.pop();
    }
}

/// A reference is written as the referenced object's id (or "/Root/Child" path), or null.
template <class T>
void jsonRead(const Json& j, Ref<T>& v, ReadContext& ctx) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.error("expected an object reference (a string) or null, found " +
                  std::string(j.type_name()));
        return;
    }
    if (!ctx.resolveObject) {
        ctx.error("object references are not available here");
        return;
    }
    if (ctx.fixups.size() >= ctx.maxReferences) {
        ctx.error("more than " + std::to_string(ctx.maxReferences) + " object references");
        return;
    }
    std::string id = j.get<std::string>();
    std::string where = ctx.path();
    Ref<T>* target = &v;
    ReadContext* c = &ctx;
    ctx.fixups.push_back([c, id, where, target] {
        GameObject* o = c->resolveObject(id);
        if (!o) {
            c->errorAt(where, "no object " + quotedText(id));
            return;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            target->reset(o);
        } else if constexpr (std::is_same_v<T, Transform>) {
            target->reset(&o->transform());
        } else {
            T* comp = o->getComponent<T>();
            if (!comp)
                c->errorAt(where, "object " + quotedText(id) + " lacks the referenced component");
            else
                target->reset(comp);
        }
    });
}

// ---- writing ---------------------------------------------------------------------------

inline Json jsonWrite(const bool& v, WriteContext&) {
    return v;
}
inline Json jsonWrite(const std::string& v, WriteContext&) {
    return v;
}
template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) Json
    jsonWrite(const T& v, WriteContext&) {
    return v;
}
template <Enum T>
Json jsonWrite(const T& v, WriteContext&) {
    return static_cast<std::underlying_type_t<T>>(v);
}
template <NamedEnum T>
Json jsonWrite(const T& v, WriteContext&) {
    const auto names = enumNames(T{});
    auto i = static_cast<std::size_t>(v);
    if (i < names.size()) return std::string(names[i]);
    return static_cast<std::underlying_type_t<T>>(v);  // a value set by code, kept as is
}
inline Json jsonWrite(const glm::vec2& v, WriteContext&) {
    return Json::array({v.x, v.y});
}
inline Json jsonWrite(const glm::vec3& v, WriteContext&) {
    return Json::array({v.x, v.y, v.z});
}
inline Json jsonWrite(const glm::vec4& v, WriteContext&) {
    return Json::array({v.x, v.y, v.z, v.w});
}
inline Json jsonWrite(const glm::quat& q, WriteContext& c) {
    return jsonWrite(EulerFromQuat(q), c);
}

template <class T>
Json jsonWrite(const std::vector<T>& v, WriteContext& c);
template <class T, std::size_t N>
Json jsonWrite(const std::array<T, N>& v, WriteContext& c);
template <class T>
Json jsonWrite(const Ref<T>& v, WriteContext& c);
template <class T>
requires HasFields<T> Json jsonWrite(const T& v, WriteContext& c);

struct JsonWriter {
    static constexpr bool reading = false;
    Json& j;
    WriteContext& ctx;
    template <class T, class... Extra>
    void operator()(const char* name, T& value, Extra&&...) {
        j[name] = jsonWrite(static_cast<const T&>(value), ctx);
    }
};

template <class T>
requires HasFields<T> Json writeFields(const T& v, WriteContext& c) {
    Json j = Json::object();
    JsonWriter w{j, c};
    const_cast<T&>(v).fields(w);  // field lists are declared once, non-const
    return j;
}

template <class T>
requires HasFields<T> Json jsonWrite(const T& v, WriteContext& c) {
    return writeFields(v, c);
}

template <class T>
Json jsonWrite(const std::vector<T>& v, WriteContext& c) {
    Json j = Json::array();
    for (const auto& e : v) {
        if constexpr (std::is_same_v<T, bool>)
            j.push_back(static_cast<bool>(e));
        else
            j.push_back(jsonWrite(e, c));
    }
    return j;
}

template <class T, std::size_t N>
Json jsonWrite(const std::array<T, N>& v, WriteContext& c) {
    Json j = Json::array();
    for (const auto& e : v) j.push_back(jsonWrite(e, c));
    return j;
}

template <class T>
Json jsonWrite(const Ref<T>& v, WriteContext& c) {
    const GameObject* o = nullptr;
    if (T* p = v.get()) {
        if constexpr (std::is_same_v<T, GameObject>)
            o = p;
        else
            o = &p->gameObject();
    }
    if (!o || !c.objectId) return nullptr;
    return c.objectId(o);
}

/// Applies the fields present in `j` to a record; errors and warnings land in `ctx`.
template <class T>
requires HasFields<T>
bool loadRecord(const Json& j, T& record, ReadContext& ctx) {
    std::size_t before = ctx.errorCount();
    readFields(j, record, ctx);
    return ctx.errorCount() == before;
}

}  // namespace sky
