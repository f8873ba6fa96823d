#!/usr/bin/env bash
# Builds everything and runs all tests: the context-free tests once more in
# an AddressSanitizer + UndefinedBehaviorSanitizer build, then every test
# through ctest under an X display (a private Xvfb when none is reachable).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
jobs="$(nproc)"
"$root/tools/ensure-packages.sh" build test

cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-sanitize"
(cd "$root/build-sanitize" && ctest -L nogl --output-on-failure -j "$jobs")

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build"
cd "$root/build"
"$root/tools/with-display.sh" ctest --output-on-failure -j "$jobs"
