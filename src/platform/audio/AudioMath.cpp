#include "platform/audio/AudioMath.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace sky::audio {

float clampPitch(float pitch) {
    if (!std::isfinite(pitch)) return 1.0f;
    return std::clamp(pitch, kMinPitch, kMaxPitch);
}

float rollOff(float distance, float minDistance, float maxDistance) {
    if (!(minDistance > 0.0f)) return 1.0f;
    float d = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
    return minDistance / d;
}

float blendedRollOff(float distance, float minDistance, float maxDistance, float blend) {
    float b = std::clamp(blend, 0.0f, 1.0f);
    return (1.0f - b) + b * rollOff(distance, minDistance, maxDistance);
}

float dopplerFactor(const Vec3& toListener, const Vec3& sourceVelocity,
                    const Vec3& listenerVelocity, float level) {
    if (!(level > 0.0f)) return 1.0f;
    float len = glm::length(toListener);
    if (!(len > 1e-4f)) return 1.0f;
    Vec3 u = toListener / len;
    const float limit = kSpeedOfSound / level * 0.99f;
    // Source speed towards the listener, listener speed away from the source.
    float vs = std::min(glm::dot(sourceVelocity, u), limit);
    float vl = std::min(glm::dot(listenerVelocity, u), limit);
    float f = (kSpeedOfSound - level * vl) / (kSpeedOfSound - level * vs);
    return std::isfinite(f) ? std::clamp(f, 0.1f, 10.0f) : 1.0f;
}

float lowPassResponse(float cutoff, float q, float frequency) {
    if (!(cutoff > 0.0f)) return 0.0f;
    double r = static_cast<double>(frequency) / cutoff;
    double qq = std::max(0.01f, q);
    double den = std::sqrt((1.0 - r * r) * (1.0 - r * r) + (r / qq) * (r / qq));
    return static_cast<float>(1.0 / den);
}

float efxLowPassResponse(float gainHf, float frequency, float sampleRate) {
    // Cookbook high shelf at 5 kHz, slope 1, shelf gain gainHf^2 (amplitude A = gainHf).
    double g = std::clamp(static_cast<double>(gainHf), 0.0001, 1.0);
    double A = g;
    double w0 = 2.0 * 3.14159265358979323846 * 5000.0 / sampleRate;
    double cw = std::cos(w0), sw = std::sin(w0);
    double alpha = sw / 2.0 * std::sqrt(2.0);
    double sa = 2.0 * std::sqrt(A) * alpha;
    double b0 = A * ((A + 1) + (A - 1) * cw + sa);
    double b1 = -2 * A * ((A - 1) + (A + 1) * cw);
    double b2 = A * ((A + 1) + (A - 1) * cw - sa);
    double a0 = (A + 1) - (A - 1) * cw + sa;
    double a1 = 2 * ((A - 1) - (A + 1) * cw);
    double a2 = (A + 1) - (A - 1) * cw - sa;
    std::complex<double> z =
        std::polar(1.0, -2.0 * 3.14159265358979323846 * frequency / sampleRate);
    std::complex<double> h = (b0 + b1 * z + b2 * z * z) / (a0 + a1 * z + a2 * z * z);
    return static_cast<float>(std::abs(h));
}

float efxGainHfForLowPass(float cutoff, float q, float sampleRate) {
    if (!(cutoff > 0.0f)) return 0.0f;
    if (!(sampleRate > 2000.0f)) sampleRate = 44100.0f;
    const double top = sampleRate * 0.45;
    // Mean power of a response over [from, top], sampled in twelfths of octaves.
    auto meanPower = [&](auto&& response, double from) {
        double sum = 0.0;
        int n = 0;
        for (double f = from; f <= top; f *= std::pow(2.0, 1.0 / 12.0), ++n) {
            double r = response(static_cast<float>(f));
            sum += r * r;
        }
        return n ? sum / n : 1.0;
    };
    double matched = -1.0;
    if (cutoff < 6000.0f && 2.0 * cutoff < top) {
        // Up to 4 kHz it takes out of the band above the octave over the
        // cut-off as much as the real filter would: that band is what a muffled sound loses.
        const double want = meanPower(
            [&](float f) { return std::min(1.0f, lowPassResponse(cutoff, q, f)); }, 2.0 * cutoff);
        double lo = 0.0001, hi = 1.0;
        for (int it = 0; it < 40; ++it) {
            double mid = 0.5 * (lo + hi);
            double got = meanPower(
                [&](float f) { return efxLowPassResponse(static_cast<float>(mid), f, sampleRate); },
                2.0 * cutoff);
            if (got > want)
                hi = mid;
            else
                lo = mid;
        }
        matched = 0.5 * (lo + hi);
        if (cutoff <= 4000.0f) return static_cast<float>(matched);
    }
    // A cut-off near the top of the band: the closest shelf in dB over 1 - 16 kHz.
    auto error = [&](double g) {
        double e = 0.0;
        for (int i = 0; i <= 24; ++i) {
            double f = 1000.0 * std::pow(2.0, i / 6.0);  // 1 to 16 kHz in sixths of octaves
            if (f >= top) break;
            double want = 20.0 * std::log10(std::max(
                                     1e-5f, lowPassResponse(cutoff, q, static_cast<float>(f))));
            double got = 20.0 * std::log10(std::max(
                                    1e-5f, efxLowPassResponse(static_cast<float>(g),
                                                              static_cast<float>(f), sampleRate)));
            // The shelf cannot boost, so a resonant peak counts as flat.
            want = std::min(want, 0.0);
            e += (want - got) * (want - got);
        }
        return e;
    };
    double best = 1.0, bestErr = error(1.0);
    for (int i = 1; i < 100; ++i) {
        double g = i / 100.0;
        double e = error(g);
        if (e < bestErr) bestErr = e, best = g;
    }
    if (matched < 0.0) return static_cast<float>(best);
    // Between 4 and 6 kHz the two answers are blended, so a sweeping cut-off does not jump.
    const double t = (cutoff - 4000.0) / 2000.0;
    return static_cast<float>(matched + (best - matched) * t);
}

namespace {
double driveOfLevel(double level) {
    level = std::clamp(level, 0.0, 0.99);
    return 2.0 * level / (1.0 - level);
}
double levelOfDrive(double k) {
    return k / (2.0 + k);
}
}  // namespace

float efxEdgeForDistortionLevel(float level) {
    if (!(level > 0.0f)) return 0.0f;
    double k = driveOfLevel(level) / 3.0;
    return static_cast<float>(std::clamp(levelOfDrive(k), 0.0, 1.0));
}

float combineDistortionLevels(float a, float b) {
    double k = driveOfLevel(std::max(0.0f, a)) + driveOfLevel(std::max(0.0f, b));
    return static_cast<float>(std::min(levelOfDrive(k), 0.99));
}

}  // namespace sky::audio
