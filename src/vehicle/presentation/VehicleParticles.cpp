/*
 * Sets up the car's smoke and dust systems once, then steers them mainly by switching their
 * emission. DisableParticles must run first, because it fills the per-ground dust lists that the
 * other two methods walk. After that, either ParticlesEmitter or StopEmitting runs in a frame.
 * Slot j of each dust list belongs to wheel j of wheelColliderList, and ParticlesEmitter relies on
 * this to pair a system with its wheel's ground contact.
 */
#include "vehicle/presentation/VehicleParticles.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/WheelCollider.h"
#include "platform/render/ParticleSystem.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {
namespace {

ParticleSystem* systemOf(const SceneRef& ref) {
    GameObject* o = ref.get();
    return o ? o->getComponent<ParticleSystem>() : nullptr;
}

void playUnlessPlaying(ParticleSystem& p) {
    if (!p.isPlaying()) p.play(true);
}

}  // namespace

float VehicleParticles::DamageSmokeRate(float lifeRatio) {
    // The negated test also sends NaN to 0. A ratio of 0.4 gives 1, and exactly 0.3 already gives
    // 50, because the trickle needs more than 0.3.
    if (!(lifeRatio < 0.5f)) return 0.0f;
    return lifeRatio > 0.3f ? 1.0f : 50.0f;
}

void VehicleParticles::DisableParticles(RavoVehicleController& car) {
    for (const SceneRef& s : car._particles.damageSmoke)
        if (ParticleSystem* p = systemOf(s)) {
            p->playOnAwake = false;
            p->stop(true);
            p->rateOverTime = 1.0f;
            p->emissionEnabled = false;
        }
    for (const ExhaustSmokeClass& e : car._particles.exhaustSmoke)
        if (ParticleSystem* p = systemOf(e.smoke)) {
            p->rateOverTime = 1.0f;
            p->startSpeed = 1.5f;
            p->playOnAwake = true;
            p->play(true);
            // ParticlesEmitter skips the exhausts while enableParticlesOnStart is false, so
            // emission switched off here stays off.
            if (!car.enableParticlesOnStart) p->emissionEnabled = false;
        }

    const ParticleSystem* dustTemplate = systemOf(car.wheelDustParticle);
    // Without a template or dusty grounds nothing is created; lists that are still empty make the
    // dust loop in ParticlesEmitter run zero times.
    if (!dustTemplate || car._groundParticles.empty()) return;
    const Quat templateRotation = dustTemplate->transform().rotation();
    for (DustParticleClass& ground : car._groundParticles) {
        ground.wheelDustList.clear();
        for (const Ref<WheelCollider>& wheelRef : car.wheelColliderList) {
            WheelCollider* wheel = wheelRef.get();
            // One slot per wheel whatever happens, so slot j always belongs to wheel j.
            if (!wheel) {
                ground.wheelDustList.emplace_back();
                continue;
            }
            GameObject& made = car.engine().createObject(car.wheelDustParticle->name() + " " +
                                                         wheel->gameObject().name());
            made.transform().setRotation(templateRotation);
            made.transform().setParent(&wheel->transform(), true);
            // Set after parenting, so the offset is measured from the wheel: a radius of 0.35 puts
            // the dust 0.35 below its centre.
            made.transform().setLocalPosition(Vec3(0.0f, -wheel->radius(), 0.0f));
            auto& dust = made.addComponent<ParticleSystem>();
            // The copy comes first and the lines below then override it; in the other order the
            // template's values would replace this ground's colour and rate.
            dust.copySettingsFrom(*dustTemplate);
            dust.rateOverTime = 1.0f;
            dust.startColor = ground.particleColor;
            // An alpha of exactly 0 would make the dust invisible, so it is taken as opaque; any
            // other alpha is kept.
            if (dust.startColor.a == 0.0f) dust.startColor.a = 1.0f;
            dust.playOnAwake = false;
            // The system is left playing with its emission off. ParticlesEmitter never calls play
            // on dust, it only switches emission.
            playUnlessPlaying(dust);
            dust.emissionEnabled = false;
            ground.wheelDustList.emplace_back(&made);
        }
    }
}

// Switches emission and does not stop the systems: ParticlesEmitter restarts only the damage
// smoke, so a stopped exhaust or dust system would stay silent afterwards.
void VehicleParticles::StopEmitting(RavoVehicleController& car) {
    for (const SceneRef& s : car._particles.damageSmoke)
        if (ParticleSystem* p = systemOf(s)) p->emissionEnabled = false;
    for (const ExhaustSmokeClass& e : car._particles.exhaustSmoke)
        if (ParticleSystem* p = systemOf(e.smoke)) p->emissionEnabled = false;
    for (DustParticleClass& ground : car._groundParticles)
        for (const SceneRef& d : ground.wheelDustList)
            if (ParticleSystem* p = systemOf(d)) p->emissionEnabled = false;
}

void VehicleParticles::ParticlesEmitter(RavoVehicleController& car) {
    // This switch covers damage smoke and exhaust only; the wheel dust below runs without it.
    if (car.enableParticlesOnStart) {
        if (car.enableDamageOnStart) {
            const float supported = car._damage.damageSupported;
            // A supported damage of 0 or less counts as full life, which avoids a division by zero
            // and gives no smoke. A life of 40 out of 100 gives 0.4 and so a rate of 1.
            const float ratio = supported > 0.0f ? car.vehicleLife / supported : 1.0f;
            const float rate = DamageSmokeRate(ratio);
            for (const SceneRef& s : car._particles.damageSmoke)
                if (ParticleSystem* p = systemOf(s)) {
                    if (rate > 0.0f) {
                        // Needed because DisableParticles stopped the damage smoke; emission alone
                        // would not start it.
                        playUnlessPlaying(*p);
                        p->emissionEnabled = true;
                        p->rateOverTime = rate;
                    } else {
                        p->emissionEnabled = false;
                    }
                }
        }
        // Either direction counts as pressing the pedal; inputs up to 0.05 are ignored.
        const bool pedal = std::fabs(car.verticalInput) > 0.05f;
        for (const ExhaustSmokeClass& e : car._particles.exhaustSmoke) {
            ParticleSystem* p = systemOf(e.smoke);
            if (!p) continue;
            const bool smokes = car.theEngineIsRunning && car.KMh < e.criticalVelocity;
            p->emissionEnabled = smokes;
            // At 20 km/h with the pedal pressed the speed is 2 + 2.5 = 4.5, and without it 1.5.
            if (smokes) p->startSpeed = pedal ? car.KMh * 0.1f + 2.5f : 1.5f;
        }
    }

    if (!car.wheelDustParticle) return;
    WheelHit hit;
    for (DustParticleClass& ground : car._groundParticles) {
        // Bounded by the shorter list, so a change in the number of wheels after start-up cannot
        // index past either.
        const std::size_t n = std::min(ground.wheelDustList.size(), car.wheelColliderList.size());
        for (std::size_t j = 0; j < n; ++j) {
            ParticleSystem* dust = systemOf(ground.wheelDustList[j]);
            WheelCollider* wheel = car.wheelColliderList[j].get();
            if (!dust || !wheel) continue;
            const bool touching = wheel->GetGroundHit(hit);
            // The tests run left to right, so the ground comparison, the last of them, is made
            // only for a touching wheel that is fast enough. `hit` is shared by all wheels and is
            // read only when this wheel touches, so an earlier wheel's contact is never used.
            const bool emits = touching && car.KMh > ground.criticalVelocity &&
                               car.groundMatches(hit, ground.groundTag, ground.physicMaterial,
                                                 ground.terrainTextureIndices);
            // In the air the system keeps its last place on the wheel. Off its ground, once
            // its last grains are gone, it shows nothing wherever it stands (it spawns only
            // while emitting): it is put on the contact again in the frame it starts.
            Transform& t = dust->transform();
            if (touching && (emits || dust->particleCount() > 0 || t.childCount() > 0))
                t.setPosition(hit.point);
            dust->emissionEnabled = emits;
        }
    }
}

}  // namespace sky
