#pragma once
// CPU particles drawn as camera-facing quads, one draw call per system.
//
// Particles are simulated in the frame update with the scaled frame time (so they stop with
// the time scale) and a generator of the system's own, seeded from the engine's seeded
// generator when the system wakes (or from randomSeed), so a headless run repeats exactly.
// Emission leaves from the object's position along its +Z within the shape's cone.
//
// play(), stop() and friends act on the systems of child objects too unless told otherwise;
// stop() ends emission and lets the living particles fade out.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/MathUtil.h"
#include "platform/core/Random.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderComponent.h"

namespace sky {

enum class ParticleShape { Cone = 0, Sphere = 1, Point = 2 };
enum class SimulationSpace { Local = 0, World = 1 };

/// What a template copies to its copies: every setting of a system, no state.
struct ParticleSettings {
    float duration = 5;  ///< s, one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;  ///< s
    float startSpeed = 5;     ///< m/s
    float startSize = 1;      ///< m
    Color startColor{1.0f};
    float gravityModifier = 0;  ///< times world gravity (9.81 m/s^2 down)
    SimulationSpace simulationSpace = SimulationSpace::Local;
    int maxParticles = 1000;
    bool emissionEnabled = true;
    float rateOverTime = 10;  ///< particles per second
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;         ///< degrees, cone half angle
    float shapeRadius = 1;         ///< m, spawn disc or sphere radius
    float endSizeFactor = 1;       ///< size at death over start size (linear in between)
    float endAlphaFactor = 1;      ///< alpha at death over start alpha
    float drag = 0;                ///< 1/s, speed lost per second
    std::uint64_t randomSeed = 0;  ///< 0: taken from the engine's generator on awake

    template <class V>
    void fields(V& v) {
        v("duration", duration);
        v("looping", looping);
        v("playOnAwake", playOnAwake);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startColor", startColor);
        v("gravityModifier", gravityModifier);
        v("simulationSpace", simulationSpace);
        v("maxParticles", maxParticles);
        v("emissionEnabled", emissionEnabled);
        v("rateOverTime", rateOverTime);
        v("shape", shape);
        v("shapeAngle", shapeAngle);
        v("shapeRadius", shapeRadius);
        v("endSizeFactor", endSizeFactor);
        v("endAlphaFactor", endAlphaFactor);
        v("drag", drag);
        v("randomSeed", randomSeed);
    }
};

struct Particle {
    Vec3 position{0.0f};  // world space, or local to the system in Local simulation
    Vec3 velocity{0.0f};
    Color color{1.0f};
    float size = 1;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem final : public RenderComponent, public ParticleSettings {
public:
    static constexpr int kParticleLimit = 100000;

    Kind renderKind() const override { return Kind::ParticleSystem; }

    /// Null: the built-in "Particles" material with a soft round texture.
    std::shared_ptr<Material> material;

    void play(bool withChildren = true);
    void stop(bool withChildren = true);
    /// Removes every living particle.
    void clear(bool withChildren = true);
    /// Spawns `count` particles now, emission on or off.
    void emit(int count);
    /// Advances the simulation (the frame update does this with the frame time).
    void simulate(float dt);
    /// Playing: started and not stopped (particles may outlive a stop).
    bool isPlaying() const { return playing_; }
    /// Playing with emission on.
    bool isEmitting() const { return playing_ && emissionEnabled; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Copies every setting (not the particles or the playing state) from a template.
    void copySettingsFrom(const ParticleSystem& other);

    /// Camera-facing quads of the living particles, farthest first, in world space.
    void buildMesh(const Vec3& cameraPosition, const Vec3& cameraRight, const Vec3& cameraUp);
    const Mesh& renderMesh() const { return mesh_; }
    /// The material drawn with (the built-in one when `material` is null).
    const Material& drawMaterial() const;
    Bounds worldBounds() const;

    void onAwake() override;
    void onUpdate() override;

private:
    template <class F>
    void forSelfAndChildren(bool withChildren, F&& f);
    void spawn(const Mat4& world, const Quat& rotation);

    std::vector<Particle> particles_;
    Random random_;
    Mesh mesh_{"particles"};
    float emitAccumulator_ = 0;
    float cycleTime_ = 0;
    bool playing_ = false;
    bool seeded_ = false;
};

}  // namespace sky
