#pragma once
// The visible wheels: each wheel mesh is put where its physics wheel is (suspension travel,
// steering and spin), and the wheel's world position is kept for its skid marks.
namespace sky {

class RavoVehicleController;

class WheelMeshes {
public:
    /// Every frame, front right, front left, rear right, rear left, then the extra wheels.
    static void UpdateWheelMeshes(RavoVehicleController& car);
};

}  // namespace sky
