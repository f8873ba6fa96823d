#!/usr/bin/env bash
# Builds everything and runs all tests, warnings as errors:
#  1. an AddressSanitizer + UndefinedBehaviorSanitizer build running every
#     test but the end-to-end ones (the GL tests in a freeglut window on an
#     X display, at the native driver level), then the end-to-end run of the
#     three scenes at the native driver level;
#  2. a ThreadSanitizer build running the parallel producer's tests;
#  3. the Release build running every test through ctest: the GL tests on
#     EGL with no X server at every driver level, the end-to-end ones on an
#     X display; then the small validation's frames drawn on a private Xvfb
#     and on EGL, which must agree byte for byte;
#  4. the soak of tools/soak.sh, 30 seconds per scene;
#  5. the libFuzzer targets of fuzz/, 10 seconds each (tools/fuzz.sh).
# A private Xvfb is started when no X display is reachable.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
jobs="$(nproc)"
"$root/tools/ensure-packages.sh" build test

# Each stage's time, to see where the run's time goes.
stage_start=$SECONDS
stage() {
    echo "test.sh: $1 took $((SECONDS - stage_start)) s (total $SECONDS s)" >&2
    stage_start=$SECONDS
}

# The driver's and DevIL's own leaks, each explained in the file.
export LSAN_OPTIONS="suppressions=$root/tools/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELMORA_SANITIZE=address -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-sanitize"
stage "1. sanitizer build"
# The other driver levels run in the Release stage.
(cd "$root/build-sanitize" && "$root/tools/with-display.sh" ctest -LE e2e -E '\.(gl[0-9]+[a-z]*)$' \
    --output-on-failure -j "$jobs")
# The real program under the sanitizers: every scene, keys, mouse and exit.
# (At the 2.1 level LeakSanitizer's own exit-time scan has crashed on the
# model scene; that level runs in the Release stage.)
(cd "$root/build-sanitize" && ctest -R '^VelmoraEndToEndTest\.native$' --output-on-failure)
stage "1. sanitizer tests"

cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVELMORA_SANITIZE=thread -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-tsan" --target SuperQuadricShapesProducerTest
(cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1" ctest -R '^SuperQuadricShapesProducerTest$' --output-on-failure)
stage "2. threads"

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build"
stage "3. release build"
cd "$root/build"
# No X server for these: the GL tests make their contexts on EGL.
env -u DISPLAY ctest -LE e2e --output-on-failure -j "$jobs"
"$root/tools/with-display.sh" ctest -L e2e --output-on-failure -j "$jobs"
stage "3. release tests"
"$root/tools/compare-hosts.sh" "$root/build/src/velmora-bench" "$root/build/run"
stage "3. the hosts agree"

# Random keys, resizes and drags on each scene, 30 seconds each after a
# warm-up; fails on a crash, a hang or an OpenGL error. (Memory growth is
# judged on runs of 25 minutes and more; this one prints the figure.)
"$root/tools/soak.sh" --seconds 30
stage "4. soak"

# libFuzzer targets of every parser of outside text, 10 seconds each.
"$root/tools/fuzz.sh" 10
stage "5. fuzz"
