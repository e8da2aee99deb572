/*
 * Expands one 64-bit seed into four words of state and steps that state once per draw, so floats
 * and ints consume the same sequence and the order of calls decides the results.
 */
#include "platform/core/Random.h"

namespace sky {
namespace {

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::setSeed(std::uint64_t seed) {
    // splitmix advances seed in place, so the four words differ; an all-zero state, which would
    // yield only zeros, cannot arise.
    for (auto& s : state_) s = splitmix(seed);
}

// xoshiro256**: fast, good quality and identical on every platform.
std::uint64_t Random::nextU64() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
}

float Random::value() {
    // 24 bits fit a float exactly, so the largest draw, 16777215 / 16777216, stays below 1.
    return static_cast<float>(nextU64() >> 40) * (1.0f / 16777216.0f);
}

float Random::range(float min, float max) {
    // Inclusive at both ends: a 24-bit draw spread over [0, 1].
    float t = static_cast<float>(nextU64() >> 40) * (1.0f / 16777215.0f);
    return min + (max - min) * t;
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    // Widening first keeps max - min from overflowing; range(-2, 3) has span 5 and yields -2 to 2.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(nextU64() % span));
}

Random& Random::shared() {
    static Random r(1);
    return r;
}

}  // namespace sky
