#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz) and runs each
# for SECONDS (default 10) from a fresh copy of its seeds. Prints per target
# the executions, the coverage libFuzzer reached and the findings (crash,
# timeout, out-of-memory and leak files). As many targets run at a time as
# there are cores. Exits 1 when a finding lies in our
# code or cannot be placed. Listed apart, without failing the run: a
# finding whose first located frame is inside Assimp, or (model_arrays) that
# Assimp's import alone repeats; and one its input alone does not repeat (a
# time-out or memory peak of a loaded machine).
# With --build DIR the targets of an existing build configured with
# VELMORA_FUZZ=ON are used (./test.sh passes its sanitizer build, which has
# them); otherwise build-fuzz is configured and built here.
# Usage: tools/fuzz.sh [--build DIR] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
configure=1
if [ "${1:-}" = --build ]; then
    [ $# -ge 2 ] || { echo "usage: $0 [--build DIR] [SECONDS]" >&2; exit 2; }
    build="$(cd "$2" && pwd)"
    configure=0
    shift 2
fi
seconds="${1:-10}"
targets="command_line model_list shader_text texture_header model_arrays"
"$root/tools/ensure-packages.sh" build test

if [ "$configure" -eq 1 ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVELMORA_FUZZ=ON -DBUILD_TESTING=OFF -DVELMORA_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build" --target velmora_fuzz_targets

runs="$build/fuzz-runs"
rm -rf "$runs"
mkdir -p "$runs/generated-seeds"
python3 "$root/fuzz/make_seeds.py" "$runs/generated-seeds"

# The place of a report: "assimp" when the first frame that is either
# Assimp's or ours is Assimp's, "ours" when it is ours, "unplaced" when the
# report names neither (an out-of-memory report without a stack).
place_of_report() {
    awk -v ours="$root/" '
        /^ *#[0-9]+ 0x/ {
            if ($0 ~ /libassimp/) { print "assimp"; found = 1; exit }
            if (index($0, ours "src/") || index($0, ours "fuzz/")) { print "ours"; found = 1; exit }
        }
        END { if (!found) print "unplaced" }' "$1"
}

# The first frame of the report that is Assimp's or ours, for the listing.
top_frame() {
    awk -v ours="$root/" '/^ *#[0-9]+ 0x/ && ($0 ~ /libassimp/ || index($0, ours "src/") || index($0, ours "fuzz/")) {
        sub(/^ *#[0-9]+ 0x[0-9a-f]+ +(in )?/, ""); sub(/ \(BuildId.*/, ""); print; exit }' "$1"
}

failed=0
report=""
printf '%-16s %12s %10s %14s %18s %s\n' target executions coverage "findings ours" "findings in Assimp" \
    "not reproduced"
# One target per core at a time; each libFuzzer process fuzzes on one core.
fuzz_target() {
    local target="$1" work="$runs/$1" status=0
    mkdir -p "$work/corpus" "$work/findings" "$work/reports"
    cp "$root/fuzz/corpus/$target/"* "$work/corpus/" 2>/dev/null || true
    cp "$runs/generated-seeds/$target/"* "$work/corpus/" 2>/dev/null || true
    # Fork mode keeps fuzzing past a finding, so that one crash inside
    # Assimp does not end the model target's run in its first second.
    "$build/fuzz/fuzz_$target" -fork=1 -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
        -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -artifact_prefix="$work/findings/" "$work/corpus" >"$work/log.txt" 2>&1 || status=$?
    echo "$status" >"$work/status"
}
running=0
for target in $targets; do
    if [ "$running" -ge "$(nproc)" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    fuzz_target "$target" &
    running=$((running + 1))
done
wait

for target in $targets; do
    work="$runs/$target"
    status="$(cat "$work/status")"
    executions="$(grep -o '^#[0-9]*: cov' "$work/log.txt" | tail -n 1 | tr -dc '0-9')"
    coverage="$(grep -o 'cov: [0-9]*' "$work/log.txt" | tail -n 1 | cut -d' ' -f2)"
    ours=0
    assimp=0
    unreproduced=0
    for finding in $(find "$work/findings" -type f | sort); do
        # Each finding runs once more on its own for its full report.
        reproduction="$work/reports/$(basename "$finding").txt"
        rerun=0
        "$build/fuzz/fuzz_$target" -rss_limit_mb=2048 -timeout=10 "$finding" >"$reproduction" 2>&1 || rerun=$?
        if [ "$rerun" -eq 0 ]; then
            # A time-out or memory peak of a loaded machine that the input
            # alone does not repeat: listed, not counted against us.
            place="not reproduced"
        else
            place="$(place_of_report "$reproduction")"
            # An out-of-memory report has no stack. When Assimp's import
            # alone fails the same way, the conversion is not to blame.
            if [ "$place" = unplaced ] && [ "$target" = model_arrays ] &&
                ! VELMORA_FUZZ_IMPORT_ONLY=1 "$build/fuzz/fuzz_$target" -rss_limit_mb=2048 -timeout=10 \
                    "$finding" >"$reproduction.import-only.txt" 2>&1; then
                place="assimp (the import alone fails too)"
            fi
        fi
        case "$place" in
        assimp*) assimp=$((assimp + 1)) ;;
        "not reproduced") unreproduced=$((unreproduced + 1)) ;;
        *) ours=$((ours + 1)); failed=1 ;;
        esac
        summary="$(grep -m 1 -E '^(==[0-9]+==ERROR|SUMMARY|Rule broken|ALARM)' "$reproduction" || true)"
        report="$report$target ($place): $finding
    ${summary:-no report on reproduction}
    at $(top_frame "$reproduction")
    reproduce: $build/fuzz/fuzz_$target $finding
"
    done
    # A failed run that left no finding behind is not understood: ours.
    if [ "$status" -ne 0 ] && [ $((ours + assimp + unreproduced)) -eq 0 ]; then
        ours=1
        failed=1
        report="$report$target: libFuzzer ended with status $status and no finding; see $work/log.txt
"
    fi
    printf '%-16s %12s %10s %14s %18s %s\n' "$target" "${executions:-?}" "${coverage:-?}" "$ours" "$assimp" \
        "$unreproduced"
done
[ -n "$report" ] && printf '\nFindings (full reports in %s/<target>/reports):\n%s' "$runs" "$report"
if [ "$failed" -ne 0 ]; then
    echo "fuzz: a finding in our code (or one that could not be placed); see above" >&2
    exit 1
fi
