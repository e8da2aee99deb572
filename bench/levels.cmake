skyway_bench(bench_levels bench/levels/LevelBench.cpp)
