/*
 * Folds the motion of the engine's rigid bodies and their wheels into one 64-bit number, so two
 * runs can be compared by a single value. Each step mixes into the result of the one before, so
 * changing the order or number of fields changes every hash.
 */
#include "content/sandbox/SandboxStateHash.h"

#include <cstdio>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/MathUtil.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/WheelCollider.h"

namespace sky {
namespace {

// FNV-1a over the bit patterns: a float that differs in its last bit changes the hash.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void f(float v) {
        std::uint32_t bits;
        // The bits are hashed, not the value: 0.0 and -0.0 compare equal yet hash differently.
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void v3(const Vec3& v) { f(v.x), f(v.y), f(v.z); }
    void q(const Quat& v) { f(v.x), f(v.y), f(v.z), f(v.w); }
};

}  // namespace

std::uint64_t SandboxStateHash(const Engine& engine) {
    Fnv fnv;
    for (const Rigidbody* b : engine.findObjectsOfType<Rigidbody>(true)) {
        fnv.v3(b->position());
        fnv.q(b->rotation());
        fnv.v3(b->velocity());
        fnv.v3(b->angularVelocity());
        for (const WheelCollider* w : b->wheels()) {
            fnv.f(w->angularVelocity());
            fnv.f(w->compression());
        }
    }
    return fnv.h;
}

std::string SandboxStateHashText(std::uint64_t hash) {
    // Sixteen digits and the terminator; zero padding turns 0x1f into 000000000000001f.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace sky
