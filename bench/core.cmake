skyway_bench(bench_core bench/core/EngineBench.cpp)
