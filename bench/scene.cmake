skyway_bench(bench_scene bench/scene/SceneControllerBench.cpp)
