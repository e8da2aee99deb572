/*
 * Turns a buffer of samples into single numbers that a test can compare. A recording is usefully
 * cut down with soundingPart first, since silence and fades would pull down an average taken over
 * the whole buffer. The measures keep no state between calls and work on copies or running sums,
 * so the caller's samples stay as they were. Input too short to measure mostly gives zero rather
 * than an error.
 */
#include "MixMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace sky::test {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

std::vector<float> soundingPart(const std::vector<float>& s, float threshold, double trim) {
    std::size_t first = 0, last = s.size();
    while (first < s.size() && std::fabs(s[first]) <= threshold) ++first;
    while (last > first && std::fabs(s[last - 1]) <= threshold) --last;
    // Rounds down: 1000 sounding samples with a trim of 0.1 lose 100 at each end and leave 800.
    const auto cut = static_cast<std::size_t>(static_cast<double>(last - first) * trim);
    // Covers silence, where first meets last, and a trim of 0.5 on an even length, which leaves
    // nothing between the cuts.
    if (last - first <= 2 * cut) return {};
    return std::vector<float>(s.begin() + static_cast<long>(first + cut),
                              s.begin() + static_cast<long>(last - cut));
}

float rms(const std::vector<float>& s) {
    if (s.empty()) return 0.0f;
    double sum = 0;
    for (float x : s) sum += static_cast<double>(x) * x;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(s.size())));
}

float toneAmplitude(const std::vector<float>& s, double hz, int rate) {
    // One sample would make n zero and the window's division undefined.
    if (s.size() < 2) return 0.0f;
    const double w = 2.0 * kPi * hz / rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    const double n = static_cast<double>(s.size() - 1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        double win = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / n);
        windowSum += win;
        // Only the last two values of the recurrence are kept; s2 must take the old s1 before s1
        // is overwritten.
        double s0 = s[i] * win + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // A sine of amplitude A sums to about A * windowSum / 2, hence the factor 2. Rounding can push
    // power just below zero, which the square root could not take.
    return static_cast<float>(2.0 * std::sqrt(std::max(0.0, power)) / windowSum);
}

float rmsAbove(const std::vector<float>& s, double hz, int rate) {
    // Butterworth-like high-pass sections, run in series.
    const double w = 2.0 * kPi * hz / rate, cw = std::cos(w), a = std::sin(w) / (2.0 * 0.7071);
    // All coefficients are divided by 1 + a, so the loop needs no a0. Each section is 3 dB down at
    // hz, the four together about 12 dB.
    const double b0 = (1 + cw) / 2 / (1 + a), b1 = -(1 + cw) / (1 + a), b2 = b0;
    const double a1 = -2 * cw / (1 + a), a2 = (1 - a) / (1 + a);
    std::vector<double> x(s.begin(), s.end());
    for (int stage = 0; stage < 4; ++stage) {
        double z1 = 0, z2 = 0;
        for (double& v : x) {
            double y = b0 * v + z1;
            // Uses z2 from the previous sample, so it must run before z2 is updated.
            z1 = b1 * v - a1 * y + z2;
            z2 = b2 * v - a2 * y;
            v = y;
        }
    }
    // Skip the filters' settling.
    const std::size_t skip = std::min(x.size(), static_cast<std::size_t>(rate / 100));
    double sum = 0;
    for (std::size_t i = skip; i < x.size(); ++i) sum += x[i] * x[i];
    return x.size() > skip
               ? static_cast<float>(std::sqrt(sum / static_cast<double>(x.size() - skip)))
               : 0.0f;
}

namespace {
// In-place radix-2 transform, unscaled; the length must be a power of two. The first loop puts
// elements in bit-reversed order, which the butterflies expect.
void fft(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}
}  // namespace

double bandEnergy(const std::vector<float>& s, double lo, double hi, int rate) {
    constexpr std::size_t n = 4096;
    double total = 0;
    int blocks = 0;
    std::vector<std::complex<double>> a(n);
    // Blocks overlap by half; a tail shorter than a block is ignored.
    for (std::size_t at = 0; at + n <= s.size(); at += n / 2, ++blocks) {
        for (std::size_t i = 0; i < n; ++i)
            a[i] = s[at + i] * (0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / n));
        fft(a);
        for (std::size_t k = 1; k < n / 2; ++k) {
            double f = static_cast<double>(k) * rate / n;
            // The upper edge is excluded, so adjoining bands never count a bin twice.
            if (f >= lo && f < hi) total += std::norm(a[k]);
        }
    }
    return blocks ? total / blocks : 0.0;
}

double zeroCrossingFrequency(const std::vector<float>& s, int rate) {
    double firstCrossing = -1, lastCrossing = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0.0f && s[i] >= 0.0f) {
            // Straight-line interpolation: from -0.25 to 0.75 the crossing lies 0.25 of a sample
            // after i - 1.
            double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (firstCrossing < 0) firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0.0;
    // 11 crossings enclose 10 periods; over 1000 samples at 44100 Hz that is 441 Hz.
    return (crossings - 1) * static_cast<double>(rate) / (lastCrossing - firstCrossing);
}

float decibels(float ratio) {
    // The floor keeps log10 away from zero, so silence reads -180 dB.
    return 20.0f * std::log10(std::max(ratio, 1e-9f));
}

}  // namespace sky::test
