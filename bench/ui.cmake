skyway_bench(bench_ui bench/ui/UiBench.cpp)
