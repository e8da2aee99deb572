// The car's calls into its cameras, sounds, lights, particles, skid marks, damage, wheel
// meshes and gauges, made at their fixed places in the set-up and the update cycle. The
// driving code needs none of them; each is filled in with its presentation work, and until
// then does nothing.
#include "vehicle/RavoVehicleController.h"

namespace sky {

void RavoVehicleController::SetCameras() {}
void RavoVehicleController::EnableCameras(int) {}
void RavoVehicleController::CamerasManager() {}
void RavoVehicleController::LightsManager() {}
void RavoVehicleController::DisableAllLightsOnStart() {}
void RavoVehicleController::SetLightValuesStart() {}
void RavoVehicleController::UpdateWheelMeshes() {}
void RavoVehicleController::DisableParticles() {}
void RavoVehicleController::ParticlesEmitter() {}
void RavoVehicleController::SpeedometerAndOthers() {}
void RavoVehicleController::SetGaugesOnStart() {}
void RavoVehicleController::SetSkidMarkBuffersOnStart() {}
void RavoVehicleController::SetSkidMarksValues() {}
void RavoVehicleController::CheckGroundForSKidMarks() {}
void RavoVehicleController::GatherImpact(const Collision&) {}
void RavoVehicleController::DeformMesh(GameObject&, const std::vector<Vec3>&, Transform&,
                                       const Vec3&, const Vec3&) {}
void RavoVehicleController::RestoreDamageMeshes() {}

void RavoVehicleController::KeepOriginalDamageMeshes() {
    // One slot per damage mesh holder; the vertex copies come with the mesh work.
    ravo_originalMeshes.assign(_damage.deformMesh.meshes.size(), {});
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
