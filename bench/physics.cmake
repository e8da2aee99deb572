skyway_bench(bench_physics bench/physics/WheelBench.cpp)
