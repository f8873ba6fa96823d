#!/usr/bin/env bash
# Builds everything and runs all tests, warnings as errors:
#  1. an AddressSanitizer + UndefinedBehaviorSanitizer build (clang) running every
#     test but the end-to-end ones (the GL tests in a freeglut window on an
#     X display, at the native driver level) and, beside them, the
#     end-to-end run of the three scenes at the native driver level;
#  2. a ThreadSanitizer build running the parallel producer's tests;
#  3. the Release build running every test through ctest with no X server:
#     the GL tests on EGL at every driver level, the end-to-end ones each on
#     a private Xvfb of its own, among them the small validation's frames
#     drawn on a private Xvfb and on EGL, which must agree byte for byte;
#     then the report pages, made by real runs, checked in headless
#     Chromium;
#  4. a short soak of tools/soak.sh, 12 seconds and one round of its
#     repeated phrase per scene (tools/soak.sh alone runs longer ones);
#  5. the libFuzzer targets of fuzz/ from the sanitizer build, 5 seconds
#     each (tools/fuzz.sh alone: its own optimised build, 10 seconds each,
#     or as long as asked).
# A private Xvfb is started when no X display is reachable. Each stage's
# time and the total are printed as it ends.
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

# clang: it compiles the tests under the sanitizers in half gcc's time, and
# the Release and thread builds keep gcc's view of the code. The fuzz
# targets are built here too, instrumented with the same sanitizers, so
# the fuzz stage compiles nothing again.
# lld links the ninety test programs with their debug information in a
# third of the time the default linker takes.
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
    -DVELMORA_SANITIZE=address -DVELMORA_FUZZ=ON -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build-sanitize"
stage "1. sanitizer build"
# The native driver level only; the others run in the Release stage. The
# one end-to-end test a sanitizer build registers runs the real program
# under the sanitizers: every scene, keys, mouse and exit. (At the 2.1
# level LeakSanitizer's own exit-time scan has crashed on the model scene;
# that level runs in the Release stage.)
(cd "$root/build-sanitize" && "$root/tools/with-display.sh" ctest -E '\.(gl[0-9]+[a-z]*)$' \
    --output-on-failure -j "$jobs")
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
# No X server for these: the GL tests make their contexts on EGL, the
# end-to-end ones start their own. (One more at a time than there are
# cores saved some 40 s, but the dragon tessellated at level 33 then took
# over two minutes to answer its keys.)
env -u DISPLAY ctest -LE browser --output-on-failure -j "$jobs"
stage "3. release tests"
# The report pages in headless Chromium, beside nothing heavier than the
# small runs that make them.
env -u DISPLAY ctest -L browser --output-on-failure -j "$jobs"
stage "3. browser tests"

# Random keys, resizes and drags on each scene after a warm-up; fails on a
# crash, a hang or an OpenGL error. (Memory growth is judged on runs of 25
# minutes and more, by tools/soak.sh alone.)
"$root/tools/soak.sh" --seconds 12 --rounds 1
stage "4. soak"

# libFuzzer targets of every parser of outside text, from the sanitizer build.
"$root/tools/fuzz.sh" --build "$root/build-sanitize" 5
stage "5. fuzz"
echo "test.sh: every stage passed in $SECONDS s" >&2
