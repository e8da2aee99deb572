skyway_test(vehicle_unit_tests
  tests/vehicle/DrivingFormulasTest.cpp
  tests/vehicle/DrivingRecordsTest.cpp
  tests/vehicle/PresentationRecordsTest.cpp
)
