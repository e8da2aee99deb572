skyway_test(camera_tests
  tests/vehicle/CarRig.cpp
  tests/vehicle/presentation/CameraFixture.cpp
  tests/vehicle/presentation/CameraTest.cpp
)
