/*
 * Evaluates a curve through time-sorted keys. The methods that change keys_ sort it again
 * afterwards, because evaluate() finds its segment by binary search. Tangents are slopes in value
 * per unit of time, either supplied with the keys or worked out by smoothTangents().
 */
#include "platform/core/Curve.h"

#include <algorithm>
#include <cmath>

namespace sky {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    setKeys(std::move(keys));
}

void AnimationCurve::setKeys(std::vector<Keyframe> keys) {
    keys_ = std::move(keys);
    sortKeys();
}

void AnimationCurve::sortKeys() {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

int AnimationCurve::addKey(float time, float value) {
    keys_.push_back({time, value, 0, 0});
    sortKeys();
    // Recomputes the tangents of the whole curve, so slopes set by hand are lost when a key is
    // added.
    smoothTangents();
    for (int i = 0; i < length(); ++i)
        if (keys_[i].time == time) return i;
    return -1;
}

void AnimationCurve::smoothTangents() {
    const int n = length();
    if (n < 2) {
        for (auto& k : keys_) k.inTangent = k.outTangent = 0;
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Clamping the neighbours gives the ends one-sided slopes. Keys (0,0), (1,2), (3,3) get
        // slopes 2, 1 and 0.5.
        const Keyframe& prev = keys_[std::max(i - 1, 0)];
        const Keyframe& next = keys_[std::min(i + 1, n - 1)];
        float dt = next.time - prev.time;
        float slope = dt > 0 ? (next.value - prev.value) / dt : 0.0f;
        keys_[i].inTangent = keys_[i].outTangent = slope;
    }
}

float AnimationCurve::evaluate(float t) const {
    const int n = length();
    if (n == 0) return 0.0f;
    if (n == 1 || std::isnan(t) || t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // Binary search for the segment [i, i+1] containing t.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float time, const Keyframe& k) { return time < k.time; });
    // The end checks above leave t strictly inside the key range, so the search result has a key
    // before it and is not end().
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    const float dt = b.time - a.time;
    if (dt <= 0.0f) return b.value;
    // Infinite tangents mean a step: hold the value until the next key.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // The tangents are scaled by dt because s runs from 0 to 1. With flat keys (0,0) and (2,4), t
    // = 0.5 gives s = 0.25, h01 = 0.15625 and the value 0.625.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace sky
