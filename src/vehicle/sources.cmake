list(APPEND SKYWAY_GAME_SOURCES
  src/content/CarPrefab.cpp
  src/vehicle/CarOverrides.cpp
  src/vehicle/DriveScript.cpp
  src/vehicle/DriveScriptPlayer.cpp
  src/vehicle/DrivingFormulas.cpp
  src/vehicle/DrivingRecords.cpp
  src/vehicle/RavoVehicleController.cpp
  src/vehicle/TelemetryRecorder.cpp
  src/vehicle/VehicleBrakesSteering.cpp
  src/vehicle/VehicleDrivetrain.cpp
  src/vehicle/VehicleGroundFriction.cpp
  src/vehicle/VehiclePresentationHooks.cpp
  src/vehicle/VehicleStabilizers.cpp
  src/vehicle/VehicleStartup.cpp
  src/vehicle/presentation/GroundSounds.cpp
  src/vehicle/presentation/VehicleSounds.cpp
)
