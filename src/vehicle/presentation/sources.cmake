list(APPEND SKYWAY_GAME_SOURCES
  src/vehicle/presentation/Gauges.cpp
  src/vehicle/presentation/KeltGaugesOriginal.cpp
  src/vehicle/presentation/KeltSuspensionSpringMesh.cpp
  src/vehicle/presentation/SkidMarks.cpp
  src/vehicle/presentation/VehicleCameraMoves.cpp
  src/vehicle/presentation/VehicleCameraRig.cpp
  src/vehicle/presentation/VehicleDamage.cpp
  src/vehicle/presentation/VehicleCameraSpectator.cpp
  src/vehicle/presentation/VehicleDrawPose.cpp
  src/vehicle/presentation/VehicleLights.cpp
  src/vehicle/presentation/VehicleParticles.cpp
  src/vehicle/presentation/WheelMeshes.cpp
)
