skyway_test(audio_tests
  tests/platform/audio/AudioSourceTest.cpp
  tests/platform/audio/AudioClipTest.cpp
)
# Recordings of the mix.
skyway_test(audio_capture_tests
  tests/platform/audio/AudioCaptureTest.cpp
  tests/platform/audio/MixMeasure.cpp
)
# A machine with no sound device at all.
skyway_test(audio_nodevice_tests
  tests/platform/audio/AudioNoDeviceTest.cpp
)
if(TARGET audio_tests)
  target_link_libraries(audio_tests PRIVATE PkgConfig::VORBISENC)
endif()
