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
