list(APPEND SKYWAY_GAME_SOURCES
  src/vehicle/presentation/VehicleCameraMoves.cpp
  src/vehicle/presentation/VehicleCameraRig.cpp
  src/vehicle/presentation/VehicleCameraSpectator.cpp
  src/vehicle/presentation/VehicleDrawPose.cpp
)
