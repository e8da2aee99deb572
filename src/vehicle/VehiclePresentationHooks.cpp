// The car's calls into its cameras, sounds, lights, particles, skid marks, damage, wheel
// meshes and gauges, made at their fixed places in the set-up and the update cycle. The
// driving code needs none of them; each is filled in with its presentation work, and until
// then does nothing.
#include "vehicle/RavoVehicleController.h"
#include "vehicle/presentation/Gauges.h"
#include "vehicle/presentation/SkidMarks.h"
#include "vehicle/presentation/VehicleDamage.h"
#include "vehicle/presentation/VehicleLights.h"
#include "vehicle/presentation/VehicleParticles.h"
#include "vehicle/presentation/WheelMeshes.h"

namespace sky {

void RavoVehicleController::SetCameras() {}
void RavoVehicleController::EnableCameras(int) {}
void RavoVehicleController::CamerasManager() {}
void RavoVehicleController::VehicleSoundsFunction() {}
void RavoVehicleController::EnableDisableSfx() {}
void RavoVehicleController::SetSoundValuesOnStart() {}
void RavoVehicleController::LightsManager() {
    VehicleLights::LightsManager(*this);
}
void RavoVehicleController::DisableAllLightsOnStart() {
    VehicleLights::DisableAllLightsOnStart(*this);
}
void RavoVehicleController::SetLightValuesStart() {
    VehicleLights::SetLightValuesStart(*this);
}
void RavoVehicleController::UpdateWheelMeshes() {
    WheelMeshes::UpdateWheelMeshes(*this);
}
void RavoVehicleController::DisableParticles() {
    VehicleParticles::DisableParticles(*this);
}
void RavoVehicleController::ParticlesEmitter() {
    VehicleParticles::ParticlesEmitter(*this);
}
void RavoVehicleController::SpeedometerAndOthers() {
    Gauges::SpeedometerAndOthers(*this);
}
void RavoVehicleController::SetGaugesOnStart() {
    Gauges::SetGaugesOnStart(*this);
}
void RavoVehicleController::SetSkidMarkBuffersOnStart() {
    SkidMarks::SetSkidMarkBuffersOnStart(*this);
}
void RavoVehicleController::SetSkidMarksValues() {
    SkidMarks::SetSkidMarksValues(*this);
}
void RavoVehicleController::CheckGroundForSKidMarks() {
    SkidMarks::CheckGroundForSKidMarks(*this);
}
void RavoVehicleController::GatherImpact(const Collision& collision) {
    VehicleDamage::GatherImpact(*this, collision);
}
void RavoVehicleController::DeformMesh(GameObject& meshHolder,
                                       const std::vector<Vec3>& originalMesh,
                                       Transform& holderTransform, const Vec3& contactPoint,
                                       const Vec3& contactVelocity) {
    VehicleDamage::DeformMesh(*this, meshHolder, originalMesh, holderTransform, contactPoint,
                              contactVelocity);
}
void RavoVehicleController::RestoreDamageMeshes() {
    VehicleDamage::RestoreDamageMeshes(*this);
}

void RavoVehicleController::KeepOriginalDamageMeshes() {
    VehicleDamage::KeepOriginalDamageMeshes(*this);
}

void RavoVehicleController::ValidatePresentationRecords() {
    const Color dust{0.2f, 0.1f, 0.0f, 0.9f};
    auto blank = [](const Color& c) { return c == Color(0.0f); };
    for (ExhaustSmokeClass& e : _particles.exhaustSmoke)
        if (e.criticalVelocity < 5.0f) e.criticalVelocity = 40.0f;
    for (DustParticleClass& d : _groundParticles) {
        if (blank(d.particleColor)) d.particleColor = dust;
        if (d.criticalVelocity < 0.1f) d.criticalVelocity = 5.0f;
    }
    for (GroundSoundsClass& g : _groundSounds.groundSounds) {
        if (g.volumeSkid < 0.1f) g.volumeSkid = 0.7f;
        if (g.volumeSound < 0.01f) g.volumeSound = 0.2f;
    }
    for (OtherGroundClass& o : _skidMarks.otherGround) {
        if (blank(o.color)) o.color = dust;
        if (o.opacity < 0.1f) o.opacity = 0.7f;
    }
}

}  // namespace sky
