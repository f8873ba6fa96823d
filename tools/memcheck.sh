#!/usr/bin/env bash
# Runs each scene for a number of frames (default 200) under valgrind
# memcheck and fails when memcheck reports anything that is not suppressed
# in tools/sanitizers/valgrind.supp (the driver's and libraries' own, each
# explained there): invalid reads and writes, uses of uninitialised values,
# bad frees, and memory definitely lost at exit.
#
#   tools/memcheck.sh [--frames N] [--tests 1,2,3] [--size WxH]
#
# The frames are drawn by velmora-bench (build/src/velmora-bench, run from
# build/run) in the scene's start-up state: the same scene classes, keys and
# frame code as velmora, with a fixed frame count instead of a window left
# open. A small window (default 320x240) keeps llvmpipe's software
# rasterising, some fifty times slower under valgrind, to minutes.
# Each scene's full valgrind log stays in the printed directory on failure.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
frames=200
tests="1,2,3"
size=320x240
usage() { echo "usage: $0 [--frames N] [--tests 1,2,3] [--size WxH]" >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
    --frames) [ $# -ge 2 ] || usage; frames="$2"; shift 2 ;;
    --tests) [ $# -ge 2 ] || usage; tests="$2"; shift 2 ;;
    --size) [ $# -ge 2 ] || usage; size="$2"; shift 2 ;;
    *) usage ;;
    esac
done
[[ "$frames" =~ ^[0-9]+$ && "$frames" -gt 0 ]] || usage
[[ "$tests" =~ ^[123](,[123])*$ ]] || usage
[[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || usage

bench="$root/build/src/velmora-bench"
rundir="$root/build/run"
[ -x "$bench" ] || { echo "memcheck: no program at $bench (build the velmora-bench target)" >&2; exit 2; }
"$root/tools/ensure-packages.sh" memcheck

work="$(mktemp -d /tmp/velmora-memcheck.XXXXXX)"

# The start-up state of each scene, as velmora-bench names it.
combination() {
    case "$1" in
    1) echo "DRAW_ELEMENTS" ;;
    *) echo "USE_VBOS / PHONG / NO_USE / LOD off" ;;
    esac
}

failed=0
printf '%-5s %7s %8s %11s %9s  %s\n' test frames seconds "our errors" suppressed result
IFS=, read -r -a chosen <<<"$tests"
for test in "${chosen[@]}"; do
    log="$work/test$test.valgrind.txt"
    start=$SECONDS
    # --keep-debuginfo: the driver is unloaded before the leak check, and
    # without it its frames would be '???' that no suppression can name.
    (cd "$rundir" && "$root/tools/with-display.sh" valgrind --tool=memcheck --error-exitcode=99 \
        --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
        --suppressions="$root/tools/sanitizers/valgrind.supp" --num-callers=40 --log-file="$log" \
        "$bench" --test "$test" --filter "$(combination "$test")" --warmup 0 --frames "$frames" --repeats 1 \
        --size "$size") >"$work/test$test.out" 2>&1
    status=$?
    elapsed=$((SECONDS - start))
    errors="$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -n 1)"
    suppressed="$(sed -n 's/.*ERROR SUMMARY: .*(suppressed: \([0-9]*\) from.*/\1/p' "$log" | tail -n 1)"
    result=pass
    if [ -z "$errors" ]; then
        result="FAIL: no valgrind summary (status $status; $log)"
    elif [ "$errors" -ne 0 ]; then
        result="FAIL: see $log"
    elif [ "$status" -ne 0 ]; then
        result="FAIL: velmora-bench ended with status $status ($work/test$test.out)"
    fi
    [ "$result" = pass ] || failed=1
    printf '%-5s %7s %8s %11s %9s  %s\n' "$test" "$frames" "$elapsed" "${errors:-?}" "${suppressed:-?}" "$result"
done

if [ "$failed" -ne 0 ]; then
    echo "memcheck: reports outside the suppressions; logs in $work" >&2
    exit 1
fi
rm -rf "$work"
echo "memcheck: nothing reported outside the driver's suppressions"
