skyway_test(car_model_tests
  tests/content/CarModelTest.cpp
)
if(TARGET car_model_tests AND TARGET skyway_cargen)
  # The generator is run again by the test, to see that it writes the same bytes.
  add_dependencies(car_model_tests skyway_cargen)
  target_compile_definitions(car_model_tests PRIVATE SKYWAY_CARGEN="$<TARGET_FILE:skyway_cargen>")
endif()
skyway_test(car_model_picture_tests
  tests/content/CarModelPictureTest.cpp
)
