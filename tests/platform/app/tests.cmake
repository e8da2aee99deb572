skyway_test(app_platform_tests
  tests/platform/app/AppLifecycleTest.cpp
  tests/platform/app/AppServicesTest.cpp
  tests/platform/app/FrameLoopTest.cpp
  tests/platform/app/InputUiBridgeTest.cpp
)
