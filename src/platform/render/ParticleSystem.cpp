/*
 * Simulates particles on the CPU and turns them into one mesh of quads. Each update, simulate()
 * first ages, moves and removes the living, then emits new ones through emit() and spawn(), then
 * advances the emission cycle. buildMesh() reads the resulting list for a given camera and refills
 * mesh_, so it has to run again after the particles or the camera move. Positions are stored in
 * world space or in the object's space depending on simulationSpace, and spawn(), simulate(),
 * buildMesh() and worldBounds() each handle both cases.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace sky {
namespace {

bool finitePositive(float v) {
    return std::isfinite(v) && v > 0;
}

const Material& defaultParticleMaterial() {
    // Built on first use and then shared by the systems that have no material of their own.
    static const std::shared_ptr<Material> material = [] {
        // A soft round puff: full in the middle, fading to nothing at the rim.
        constexpr int n = 64;
        auto tex = std::make_shared<Texture>(n, n, Color(1, 1, 1, 0));
        tex->name = "particle puff";
        tex->wrapMode = WrapMode::Clamp;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1;
                float dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = Clamp01(1.0f - r);
                // A smooth step flattens the fade at centre and rim: a = 0.5 stays 0.5, while a =
                // 0.25 drops to about 0.16.
                tex->setPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
            }
        tex->apply();
        auto m = std::make_shared<Material>("Particles");
        m->name = "Default-Particle";
        m->setMainTexture(tex);
        return m;
    }();
    return *material;
}

}  // namespace

template <class F>
void ParticleSystem::forSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    for (ParticleSystem* p : gameObject().getComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::onAwake() {
    // Seeding happens once. With randomSeed 0 the seed is the next number of the engine's
    // generator, so the order in which systems wake affects what they draw.
    if (!seeded_) {
        random_.setSeed(randomSeed != 0 ? randomSeed : engine().random().nextU64());
        seeded_ = true;
    }
    if (playOnAwake) play(false);
}

void ParticleSystem::onUpdate() {
    simulate(engine().time().deltaTime);
}

void ParticleSystem::play(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // A system that is already playing keeps its place in the cycle; only a stopped one starts
        // from zero.
        if (!p.playing_) {
            p.cycleTime_ = 0;
            p.emitAccumulator_ = 0;
        }
        p.playing_ = true;
    });
}

void ParticleSystem::stop(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) {
        p.playing_ = false;
        p.emitAccumulator_ = 0;
    });
}

void ParticleSystem::clear(bool withChildren) {
    forSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::copySettingsFrom(const ParticleSystem& other) {
    // Assigning through the base class copies the settings and leaves particles, generator and
    // playing state alone. The material lies outside that base, so it is copied separately and
    // ends up shared.
    static_cast<ParticleSettings&>(*this) = static_cast<const ParticleSettings&>(other);
    material = other.material;
}

void ParticleSystem::emit(int count) {
    if (count <= 0) return;
    const Mat4& world = transform().localToWorldMatrix();
    const Quat rotation = transform().rotation();
    // Requests beyond the limit are dropped, not queued, and a maxParticles of zero or less lets
    // nothing spawn.
    int limit = std::clamp(maxParticles, 0, kParticleLimit);
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < limit; ++i)
        spawn(world, rotation);
}

void ParticleSystem::spawn(const Mat4& world, const Quat& rotation) {
    Vec3 pos(0.0f);
    Vec3 dir(0.0f, 0.0f, 1.0f);
    float radius = std::isfinite(shapeRadius) ? std::max(shapeRadius, 0.0f) : 0.0f;
    float angle = std::isfinite(shapeAngle) ? Clamp(shapeAngle, 0.0f, 180.0f) : 0.0f;
    auto capDirection = [&](float halfAngleDeg) {
        // Uniform over the spherical cap around +Z.
        float cosMax = std::cos(halfAngleDeg * kDeg2Rad);
        // Equal steps in the cosine cover equal areas of a sphere, whereas an evenly drawn angle
        // would crowd the axis. A half angle of 25 degrees gives c between about 0.906 and 1; 180
        // degrees gives -1 to 1, the whole sphere.
        float c = 1.0f - random_.value() * (1.0f - cosMax);
        // Rounding could push the difference just below zero, and its square root would be NaN.
        float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
        float phi = random_.value() * 2 * kPi;
        return Vec3(s * std::cos(phi), s * std::sin(phi), c);
    };
    switch (shape) {
        case ParticleShape::Cone: {
            // The square root spreads points evenly over the disc: a quarter of its area lies
            // within half the radius, and a draw of 0.25 gives exactly that half.
            float r = radius * std::sqrt(random_.value());
            float phi = random_.value() * 2 * kPi;
            pos = Vec3(r * std::cos(phi), r * std::sin(phi), 0.0f);
            dir = capDirection(angle);
            break;
        }
        case ParticleShape::Sphere: {
            dir = capDirection(180.0f);
            // The cube root does the same for a ball's volume: a draw of 0.125 gives half the
            // radius. Particles move straight out from the centre.
            pos = dir * (radius * std::cbrt(random_.value()));
            break;
        }
        case ParticleShape::Point:
            dir = capDirection(angle);
            break;
    }
    Particle p;
    float speed = std::isfinite(startSpeed) ? startSpeed : 0.0f;
    if (simulationSpace == SimulationSpace::World) {
        // The position takes the full matrix but the velocity only the rotation, so scaling the
        // object moves the spawn points without changing the speed.
        p.position = Vec3(world * Vec4(pos, 1.0f));
        p.velocity = rotation * dir * speed;
    } else {
        p.position = pos;
        p.velocity = dir * speed;
    }
    p.color = startColor;
    p.size = std::isfinite(startSize) ? std::max(startSize, 0.0f) : 0.0f;
    p.lifetime = finitePositive(startLifetime) ? startLifetime : 0.0f;
    // A zero, negative or non-finite lifetime yields no particle, though the random numbers are
    // already used up.
    if (p.lifetime > 0) particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (!finitePositive(dt)) return;
    // After a long stall the system advances by one second at most.
    dt = std::min(dt, 1.0f);

    // Age and move the living. Most systems of a scene are empty most of the time (a car's
    // dust off the dusty ground, its smoke at speed): they skip the pull and the drag.
    if (!particles_.empty()) {
        Vec3 gravity(0.0f, -9.81f * (std::isfinite(gravityModifier) ? gravityModifier : 0.0f),
                     0.0f);
        // Local velocities are in the object's frame, so world down is turned into that frame to
        // keep pulling downwards when the object is tilted.
        if (simulationSpace == SimulationSpace::Local)
            gravity = glm::inverse(transform().rotation()) * gravity;
        // Exponential decay does not depend on the step size: with drag 1, two steps of 0.5 s keep
        // 0.607 each, together 0.368, the same as one step of 1 s.
        float keep = std::isfinite(drag) && drag > 0 ? std::exp(-drag * dt) : 1.0f;
        for (Particle& p : particles_) {
            p.age += dt;
            p.velocity = p.velocity * keep + gravity * dt;
            p.position += p.velocity * dt;
        }
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                        [](const Particle& p) { return p.age >= p.lifetime; }),
                         particles_.end());
    }

    if (!playing_) return;
    if (emissionEnabled && finitePositive(rateOverTime)) {
        emitAccumulator_ += rateOverTime * dt;
        // The fraction is carried over, so low rates still emit: 10 per second at 0.016 s adds
        // 0.16 a frame, and the seventh frame reaches 1.12, emits one and keeps 0.12. The cap
        // keeps the cast within int.
        auto n = static_cast<int>(std::min(emitAccumulator_, 1e6f));
        emitAccumulator_ -= static_cast<float>(n);
        // emit() only appends, so the entries from this index on are the newborn ones.
        std::size_t before = particles_.size();
        emit(n);
        // Spread this frame's births over the frame so a low frame rate does not clump them.
        for (std::size_t i = before; i < particles_.size(); ++i) {
            float f = random_.value() * dt;
            particles_[i].age = f;
            particles_[i].position += particles_[i].velocity * f;
        }
    }
    cycleTime_ += dt;
    if (cycleTime_ >= duration) {
        if (looping)
            cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
        else
            playing_ = false;
    }
}

void ParticleSystem::buildMesh(const Vec3& cameraPosition, const Vec3& cameraRight,
                               const Vec3& cameraUp) {
    const bool local = simulationSpace == SimulationSpace::Local;
    const Mat4& world = transform().localToWorldMatrix();
    std::vector<Vec3> centres(particles_.size());
    for (std::size_t i = 0; i < particles_.size(); ++i)
        centres[i] =
            local ? Vec3(world * Vec4(particles_[i].position, 1.0f)) : particles_[i].position;
    // Indices are sorted instead of the particles, which keep their own order. Squared distances
    // rank the same as distances and need no root.
    std::vector<std::uint32_t> order(particles_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::vector<float> dist(particles_.size());
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        Vec3 d = centres[i] - cameraPosition;
        dist[i] = glm::dot(d, d);
    }
    // Farthest first, so that nearer quads blend over those behind them.
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return dist[a] > dist[b]; });

    std::vector<Vec3> v;
    std::vector<Color> c;
    std::vector<Vec2> uv;
    std::vector<Vec3> n;
    std::vector<std::uint32_t> idx;
    v.reserve(order.size() * 4);
    c.reserve(order.size() * 4);
    uv.reserve(order.size() * 4);
    n.reserve(order.size() * 4);
    idx.reserve(order.size() * 6);
    Vec3 facing = -glm::normalize(glm::cross(cameraRight, cameraUp));  // towards the camera
    for (std::uint32_t i : order) {
        const Particle& p = particles_[i];
        float t = p.lifetime > 0 ? Clamp01(p.age / p.lifetime) : 1.0f;
        // Size follows age linearly: size 2 with an end factor of 0.5 is 1.5 at half the lifetime.
        float size = p.size * LerpUnclamped(1.0f, endSizeFactor, t);
        Color col = p.color;
        col.a *= LerpUnclamped(1.0f, endAlphaFactor, t);
        Vec3 r = cameraRight * (size * 0.5f);
        Vec3 u = cameraUp * (size * 0.5f);
        auto base = static_cast<std::uint32_t>(v.size());
        // Corners run bottom left, top left, top right, bottom right, so both triangles wind
        // clockwise seen from the camera, as Mesh expects of front faces.
        v.insert(v.end(),
                 {centres[i] - r - u, centres[i] - r + u, centres[i] + r + u, centres[i] + r - u});
        uv.insert(uv.end(), {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)});
        c.insert(c.end(), 4, col);
        n.insert(n.end(), 4, facing);
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh_.markDynamic();
    mesh_.setVertices(std::move(v));
    mesh_.setNormals(std::move(n));
    mesh_.setColors(std::move(c));
    mesh_.setUv(std::move(uv));
    mesh_.setTriangles(std::move(idx));
    // Reads the vertices just set, so it has to follow setVertices().
    mesh_.recalculateBounds();
}

const Material& ParticleSystem::drawMaterial() const {
    return material ? *material : defaultParticleMaterial();
}

Bounds ParticleSystem::worldBounds() const {
    if (particles_.empty()) return Bounds{transform().position(), Vec3(0.0f)};
    const bool local = simulationSpace == SimulationSpace::Local;
    const Mat4& world = transform().localToWorldMatrix();
    float biggest = 0;
    Vec3 lo(0.0f), hi(0.0f);
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Vec3 w = local ? Vec3(world * Vec4(p.position, 1.0f)) : p.position;
        if (i == 0) lo = hi = w;
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
        // Takes the larger of birth and end size, so the box does not depend on the particle's
        // age.
        biggest = std::max(biggest, p.size * std::max(1.0f, endSizeFactor));
    }
    Bounds b = Bounds::fromMinMax(lo, hi);
    b.extents += Vec3(biggest * 0.5f);
    return b;
}

}  // namespace sky
