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
