#!/usr/bin/env bash
# One-stop set-up for a fresh Debian 12 machine.
#   tools/dev.sh play [game options]   install what is missing, build Release, start the game
#   tools/dev.sh test                  install what is missing, build Release, run every test
# Under CI (CI=true) `test` also builds and runs the tests with ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES="cmake g++ pkg-config ninja-build libgl1-mesa-dri libegl-dev libsdl2-dev
libepoxy-dev libstb-dev libbullet-dev libopenal-dev libglm-dev nlohmann-json3-dev
libgtest-dev libgmock-dev libbenchmark-dev libtinygltf-dev fonts-dejavu-core sox xvfb xauth"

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
        fi
        ;;
    *)
        echo "usage: tools/dev.sh play [game options] | tools/dev.sh test" >&2
        exit 2
        ;;
esac
