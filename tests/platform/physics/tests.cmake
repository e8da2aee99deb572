skyway_test(physics_tests
  tests/platform/physics/WheelTest.cpp
  tests/platform/physics/WheelSpinTest.cpp
  tests/platform/physics/PhysicsWorldTest.cpp
)
