#!/usr/bin/env bash
# One-stop set-up for a fresh Debian 12 machine.
#   tools/dev.sh play [game options]   install what is missing, build Release, start the game
#   tools/dev.sh test                  install what is missing, build Release, run every test
# Under CI (CI=true) `test` also builds and runs the tests with ASan + UBSan, then builds the
# fuzz targets with clang's libFuzzer and runs each for a bounded time ($FUZZ_SECONDS, 20 s
# by default); a crash, leak, hang or broken promise fails the run and leaves its input in
# build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES="cmake g++ pkg-config ninja-build libgl1-mesa-dri libegl-dev libsdl2-dev
libepoxy-dev libstb-dev libbullet-dev libopenal-dev libglm-dev nlohmann-json3-dev
libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libvorbis-dev libtinygltf-dev
fonts-dejavu-core sox xvfb xauth clang libclang-rt-14-dev"

install_missing() {
    local missing=()
    for p in $PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build <preset> [extra cmake args]
    local preset=$1
    shift
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
}

run_tests() {  # run_tests <preset>
    ctest --preset "$1" -j "$jobs"
}

run_fuzzers() {  # every fuzz target of the fuzz preset, for a bounded time each
    local seconds=${FUZZ_SECONDS:-20} failed=() exe target log
    for exe in build/fuzz/fuzz/fuzz_*; do
        [ -f "$exe" ] && [ -x "$exe" ] || continue
        target=${exe##*/fuzz_}
        mkdir -p "build/fuzz/corpus/$target" "build/fuzz/artifacts/$target"
        log="build/fuzz/artifacts/$target/run.log"
        # The first folder gathers what the run finds; the checked-in seeds stay as they are.
        if "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -print_final_stats=1 \
            -artifact_prefix="build/fuzz/artifacts/$target/" \
            "build/fuzz/corpus/$target" "fuzz/seeds/$target" >"$log" 2>&1; then
            echo "fuzz $target: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') inputs in ${seconds} s, no faults"
        else
            failed+=("$target")
            echo "fuzz $target FAILED (input and log in build/fuzz/artifacts/$target/):" >&2
            grep -E 'ERROR|SUMMARY|runtime error|what\(\)|broken promise|Test unit written' "$log" >&2 || tail -20 "$log" >&2
        fi
    done
    [ ${#failed[@]} -eq 0 ] || { echo "fuzzing found faults in: ${failed[*]}" >&2; return 1; }
}

cmd=${1:-}
[ $# -gt 0 ] && shift
case "$cmd" in
    play)
        install_missing
        build release
        exec ./build/release/skyway "$@"
        ;;
    test)
        install_missing
        build release -DSKYWAY_WERROR=ON
        run_tests release
        if [ "${CI:-}" = "true" ]; then
            build asan -DSKYWAY_WERROR=ON
            run_tests asan
            build fuzz
            run_fuzzers
        fi
        ;;
    *)
        echo "usage: tools/dev.sh play [game options] | tools/dev.sh test" >&2
        exit 2
        ;;
esac
