#pragma once
// Keyframed curves: keys of (time, value, in tangent, out tangent), cubic Hermite between
// keys and clamped to the first or last key's value outside them.
#include <vector>

namespace sky {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;   ///< slope arriving at the key
    float outTangent = 0;  ///< slope leaving the key

    template <class V>
    void fields(V& v) {
        v("time", time);
        v("value", value);
        v("inTangent", inTangent);
        v("outTangent", outTangent);
    }
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// Keys are kept sorted by time.
    void setKeys(std::vector<Keyframe> keys);
    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    /// Adds a key with flat-free tangents chosen by smoothTangents(); returns its index.
    int addKey(float time, float value);
    /// Catmull-Rom style tangents at every key (the ends get one-sided slopes).
    void smoothTangents();
    float evaluate(float time) const;

    template <class V>
    void fields(V& v) {
        v("keys", keys_);
        if constexpr (V::reading) sortKeys();
    }

private:
    void sortKeys();
    std::vector<Keyframe> keys_;
};

}  // namespace sky
