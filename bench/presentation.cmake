skyway_bench(bench_presentation
  bench/vehicle/PresentationBench.cpp
  tests/vehicle/presentation/PresentationCar.cpp
)
if(TARGET bench_presentation)
  # The dressed car the presentation tests drive is the one measured here.
  target_include_directories(bench_presentation PRIVATE ${PROJECT_SOURCE_DIR}/tests)
endif()
