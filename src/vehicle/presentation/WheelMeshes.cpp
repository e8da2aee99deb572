#include "vehicle/presentation/WheelMeshes.h"

#include "platform/physics/WheelCollider.h"
#include "vehicle/RavoVehicleController.h"

namespace sky {

void WheelMeshes::UpdateWheelMeshes(RavoVehicleController& car) {
    for (int i = 0; i < car.wheelCount(); ++i) {
        WheelClass* rec = car.wheelRecord(i);
        WheelCollider* wheel = rec ? rec->wheelCollider.get() : nullptr;
        if (!wheel) continue;
        Vec3 position;
        Quat rotation;
        wheel->GetWorldPose(position, rotation);
        if (Transform* mesh = rec->wheelMesh.get())
            mesh->setPositionAndRotation(position, rotation);
        // Kept for every wheel, mesh or not: the skid marks are laid under this point, and a
        // wheel drawn by something else would otherwise mark the ground at the world's origin.
        rec->wheelWorldPosition = position;
    }
}

}  // namespace sky
