skyway_test(camera_tests
  tests/vehicle/CarRig.cpp
  tests/vehicle/presentation/CameraFixture.cpp
  tests/vehicle/presentation/CameraTest.cpp
)
# Recordings through OpenAL Soft's file writer: every case of this program writes the same
# file, as OpenAL reads its configuration once per process.
skyway_test(camera_sound_tests
  tests/platform/audio/MixMeasure.cpp
  tests/vehicle/presentation/CabSoundTest.cpp
)
skyway_test(camera_gl_tests
  tests/vehicle/presentation/CameraScreenshotTest.cpp
)
# The car's sounds: their rules frame by frame, and recordings of scripted drives through
# OpenAL Soft's file writer (every case of a program writes the same file, as OpenAL reads
# its configuration once per process).
skyway_test(vehicle_sound_tests
  tests/vehicle/CarRig.cpp
  tests/vehicle/presentation/VehicleSoundsTest.cpp
)
skyway_test(vehicle_sound_recording_tests
  tests/vehicle/presentation/CarSoundRig.cpp
  tests/vehicle/presentation/CarSoundRecordingTest.cpp
  tests/platform/audio/MixMeasure.cpp
)
skyway_test(vehicle_presentation_tests
  tests/vehicle/CarRig.cpp
  tests/vehicle/presentation/PresentationCar.cpp
  tests/vehicle/presentation/VehicleLightsTest.cpp
  tests/vehicle/presentation/VehicleParticlesTest.cpp
  tests/vehicle/presentation/SkidMarksTest.cpp
  tests/vehicle/presentation/VehicleDamageTest.cpp
  tests/vehicle/presentation/WheelMeshesGaugesTest.cpp
  tests/vehicle/presentation/PresentationReachTest.cpp
)
skyway_test(vehicle_presentation_gl_tests
  tests/vehicle/CarRig.cpp
  tests/vehicle/presentation/PresentationCar.cpp
  tests/vehicle/presentation/PresentationPicturesTest.cpp
)
