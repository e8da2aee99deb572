list(APPEND SKYWAY_PLATFORM_SOURCES
  src/platform/audio/AudioClip.cpp
  src/platform/audio/AudioClips.cpp
  src/platform/audio/AudioComponents.cpp
  src/platform/audio/AudioDevice.cpp
  src/platform/audio/AudioDeviceRecording.cpp
  src/platform/audio/AudioDistortionFilter.cpp
  src/platform/audio/AudioListener.cpp
  src/platform/audio/AudioLowPassFilter.cpp
  src/platform/audio/AudioMath.cpp
  src/platform/audio/AudioSource.cpp
  src/platform/audio/AudioSystem.cpp
  src/platform/audio/EngineSoundLoop.cpp
  src/platform/audio/WavFile.cpp
)
