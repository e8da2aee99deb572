skyway_test(physics_tests
  tests/platform/physics/WheelTest.cpp
  tests/platform/physics/WheelSpinTest.cpp
  tests/platform/physics/WheelGroundQueryTest.cpp
  tests/platform/physics/PhysicsWorldTest.cpp
  tests/platform/physics/DynamicsWorldTest.cpp
)
# Counts every allocation of its program, so it is a program of its own.
skyway_test(physics_allocation_tests
  tests/platform/physics/StepAllocationTest.cpp
)
