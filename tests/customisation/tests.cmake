skyway_test(customisation_tests
  tests/scene/SceneRig.cpp
  tests/customisation/DecalProbe.cpp
  tests/customisation/CarTextTest.cpp
  tests/customisation/CarColorTest.cpp
  tests/customisation/ControlSettingsTest.cpp
)
