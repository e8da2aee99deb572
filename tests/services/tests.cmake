skyway_test(services_tests
  tests/services/AndroidGlueTest.cpp
  tests/services/AdvertServiceTest.cpp
)
