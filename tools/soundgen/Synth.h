#pragma once
// Small building blocks for the sound generator: a seeded random source, band-limited
// oscillators, biquad filters, envelopes and buffer helpers. Everything is deterministic:
// the same seed gives the same samples on every machine.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

/// xorshift64*: fast, seeded, identical everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next();
    double uniform();  ///< [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double noise() { return uniform() * 2.0 - 1.0; }  ///< white, [-1, 1)
    int below(int n);                                 ///< [0, n)

private:
    std::uint64_t state_;
};

/// RBJ cookbook biquad, transposed direct form II.
class Biquad {
public:
    static Biquad lowPass(double rate, double freq, double q = 0.7071);
    static Biquad highPass(double rate, double freq, double q = 0.7071);
    static Biquad bandPass(double rate, double freq, double q);  ///< 0 dB peak
    Biquad() = default;
    /// From raw cookbook coefficients (normalised by a0 here).
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
        : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}
    double process(double x);
    /// Takes another filter's coefficients and keeps its own state (sweeps without clicks).
    void retune(const Biquad& other) {
        b0_ = other.b0_, b1_ = other.b1_, b2_ = other.b2_, a1_ = other.a1_, a2_ = other.a2_;
    }
    void reset() { z1_ = z2_ = 0.0; }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

/// Mono buffer of doubles at a fixed rate.
struct Buffer {
    int rate = 44100;
    std::vector<double> s;

    Buffer() = default;
    Buffer(int sampleRate, double seconds);
    std::size_t size() const { return s.size(); }
    double seconds() const { return static_cast<double>(s.size()) / rate; }
};

/// Saw wave with polyBLEP corners (phase in cycles, [0, 1)).
double sawBlep(double phase, double increment);
double squareBlep(double phase, double increment);

/// Runs `filter` over the buffer twice and keeps the second pass, so a looped buffer's
/// end flows into its start without a click.
template <class F>
void filterLooped(std::vector<double>& s, F& filter) {
    for (double x : s) filter.process(x);
    for (double& x : s) x = filter.process(x);
}
void filterOnce(std::vector<double>& s, Biquad filter);

/// Exponential decay with time constant tau (s).
inline double decay(double t, double tau) {
    return t < 0 ? 0.0 : std::exp(-t / tau);
}
/// 0 -> 1 over `attack`, 1 until `length - release`, then to 0.
double envelope(double t, double attack, double length, double release);

/// Adds `grain` x gain into `s` from `at` on; with `wrap` what runs past the end goes on
/// at the start (loops), otherwise it is cut.
void mixIn(std::vector<double>& s, std::size_t at, const std::vector<double>& grain, double gain,
           bool wrap);
/// Soft saturation, unity slope at 0.
inline double soft(double x, double drive) {
    return std::tanh(x * drive) / std::tanh(drive);
}

/// Scales to a peak of `peak` (a silent buffer is left alone).
void normalize(std::vector<double>& s, double peak);
/// Short fades at both ends (one-shots), so they start and stop without a click.
void fadeEnds(std::vector<double>& s, int rate, double fadeIn, double fadeOut);
/// Writes 16-bit PCM; false with a message on failure.
bool save(const std::string& path, const std::vector<double>& interleaved, int channels, int rate,
          std::string& error);

}  // namespace soundgen
