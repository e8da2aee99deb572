skyway_bench(bench_sandbox bench/sandbox/SandboxBench.cpp)
