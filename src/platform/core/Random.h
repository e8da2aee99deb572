#pragma once
// Seeded random numbers. The simulation never reads the wall clock, so a run with the same
// seed repeats exactly.
#include <cstdint>

namespace sky {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }

    void setSeed(std::uint64_t seed);
    std::uint64_t nextU64();
    /// Uniform in [0, 1).
    float value();
    /// Uniform in [min, max] for floats.
    float range(float min, float max);
    /// Uniform in [min, max) for ints (min when max <= min).
    int range(int min, int max);

    /// The engine's shared generator, seeded from the command line (--seed).
    static Random& shared();

private:
    std::uint64_t state_[4]{};
};

}  // namespace sky
