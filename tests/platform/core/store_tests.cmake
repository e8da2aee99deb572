skyway_test(store_tests
  tests/platform/core/PrefsStoreTest.cpp
)
