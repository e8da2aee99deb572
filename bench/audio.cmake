skyway_bench(bench_audio bench/audio/AudioBench.cpp)
