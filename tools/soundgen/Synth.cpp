/*
 * Supplies the arithmetic for building sounds sample by sample. In the music, oscillator or noise
 * samples pass through a Biquad, are shaped by an envelope or decay, and are added to a track by
 * mixIn; normalize then sets the level and save writes the file. Rng and Biquad carry state from
 * call to call, so the order of calls affects the result. Oscillators keep none: the caller
 * advances the phase and wraps it into [0, 1).
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/WavFile.h"

namespace soundgen {

// A state of 0 would stay 0 for ever, which is why the constructor replaces a zero seed. The
// multiplication scrambles the output only, not the state.
std::uint64_t Rng::next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

double Rng::uniform() {
    // The top 53 bits fit a double exactly; dividing by 2^53 keeps the result below 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

int Rng::below(int n) {
    // For n <= 0 nothing is drawn, so the sequence does not advance.
    return n <= 0 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

Biquad Biquad::lowPass(double rate, double freq, double q) {
    // Capping freq at 0.49 of the rate keeps w below pi. Past that the sine turns negative and the
    // filter would be unstable. q must be above 0.
    double w = kTwoPi * std::min(freq, rate * 0.49) / rate, c = std::cos(w),
           a = std::sin(w) / (2 * q);
    return Biquad((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + a, -2 * c, 1 - a);
}

Biquad Biquad::highPass(double rate, double freq, double q) {
    double w = kTwoPi * std::min(freq, rate * 0.49) / rate, c = std::cos(w),
           a = std::sin(w) / (2 * q);
    return Biquad((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + a, -2 * c, 1 - a);
}

Biquad Biquad::bandPass(double rate, double freq, double q) {
    double w = kTwoPi * std::min(freq, rate * 0.49) / rate, c = std::cos(w),
           a = std::sin(w) / (2 * q);
    return Biquad(a, 0, -a, 1 + a, -2 * c, 1 - a);
}

double Biquad::process(double x) {
    double y = b0_ * x + z1_;
    // Needs the old z2_, so it must run before the next line.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
}

Buffer::Buffer(int sampleRate, double seconds)
    : rate(sampleRate), s(static_cast<std::size_t>(std::lround(seconds * sampleRate)), 0.0) {}

namespace {
// Correction within one sample of the wrap: -1 just after it, +1 just before, fading to 0 a step
// away. The saw's jump from 1 to -1 thus passes through 0.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
}  // namespace

double sawBlep(double phase, double increment) {
    return 2.0 * phase - 1.0 - polyBlep(phase, increment);
}

double squareBlep(double phase, double increment) {
    double v = phase < 0.5 ? 1.0 : -1.0;
    v += polyBlep(phase, increment);
    // Shifted half a cycle, so the falling edge at 0.5 gets the same correction, subtracted.
    double p2 = phase + 0.5;
    if (p2 >= 1.0) p2 -= 1.0;
    v -= polyBlep(p2, increment);
    return v;
}

void filterOnce(std::vector<double>& s, Biquad filter) {
    for (double& x : s) x = filter.process(x);
}

double envelope(double t, double attack, double length, double release) {
    if (t < 0 || t > length) return 0.0;
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double r = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
    // If the ramps overlap, the lower wins: attack, release and length all 1 peak at 0.5.
    return std::min(a, r);
}

void mixIn(std::vector<double>& s, std::size_t at, const std::vector<double>& grain, double gain,
           bool wrap) {
    const std::size_t n = s.size();
    if (n == 0) return;
    for (std::size_t i = 0; i < grain.size(); ++i) {
        std::size_t j = at + i;
        if (j >= n) {
            if (!wrap) return;
            // With 10 samples, a grain of 4 at 8 lands on 8, 9, 0, 1.
            j %= n;
        }
        s[j] += grain[i] * gain;
    }
}

void normalize(std::vector<double>& s, double peak) {
    double m = 0;
    for (double x : s) m = std::max(m, std::fabs(x));
    if (m < 1e-12) return;
    for (double& x : s) x *= peak / m;
}

void fadeEnds(std::vector<double>& s, int rate, double fadeIn, double fadeOut) {
    const std::size_t n = s.size();
    // Capped at the buffer's length; where the fades overlap, both apply.
    const auto in = std::min(n, static_cast<std::size_t>(fadeIn * rate));
    const auto out = std::min(n, static_cast<std::size_t>(fadeOut * rate));
    for (std::size_t i = 0; i < in; ++i) s[i] *= static_cast<double>(i) / static_cast<double>(in);
    for (std::size_t i = 0; i < out; ++i)
        s[n - 1 - i] *= static_cast<double>(i) / static_cast<double>(out);
}

bool save(const std::string& path, const std::vector<double>& interleaved, int channels, int rate,
          std::string& error) {
    std::vector<float> f(interleaved.begin(), interleaved.end());
    // The writer gets a count of frames, so channels must not be 0.
    return sky::writeWav16(path, f.data(), f.size() / static_cast<std::size_t>(channels), channels,
                           rate, error);
}

}  // namespace soundgen
