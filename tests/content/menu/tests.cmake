skyway_test(menu_tests
  tests/game/FlowRig.cpp
  tests/content/menu/MenuTest.cpp
)
skyway_test(menu_picture_tests
  tests/content/menu/MenuPictureTest.cpp
)
