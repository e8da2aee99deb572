#pragma once
// A fingerprint of the simulation: every rigid body's pose and velocities and every physics
// wheel's spin and suspension, bit for bit, in the order the bodies were created. Two runs
// of the same scene with the same inputs must give the same value, in one process or two.
#include <cstdint>
#include <string>

namespace sky {

class Engine;

std::uint64_t SandboxStateHash(const Engine& engine);
/// The hash as 16 lower-case hex digits.
std::string SandboxStateHashText(std::uint64_t hash);

}  // namespace sky
