#!/usr/bin/env bash
# Times the program from its start to its first frame (the first "Current
# framerate" line, printed while the first frame is drawn), RUNS times, and
# prints each time and the median.
#   bench/startup_time.sh RUNS [velmora options...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:?runs}"
shift
cmake --build "$root/build" --target velmora_run_directory velmora >/dev/null
cd "$root/build/run"
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
times=()
for run in $(seq "$runs"); do
    : >"$output"
    milliseconds="$(OUTPUT="$output" "$root/tools/with-display.sh" bash -c '
        start=$(date +%s%N)
        "$0" "$@" >"$OUTPUT" 2>&1 &
        pid=$!
        until grep -q "^Current framerate" "$OUTPUT"; do sleep 0.01; done
        echo $(( ($(date +%s%N) - start) / 1000000 ))
        kill "$pid"
        wait "$pid" 2>/dev/null' "$root/build/src/velmora" "$@" 2>/dev/null)"
    echo "run $run: ${milliseconds} ms"
    times+=("$milliseconds")
done
printf '%s\n' "${times[@]}" | sort -g |
    awk '{v[NR]=$1} END {if (NR) printf "median %d ms (min %d, max %d)\n", v[int((NR+1)/2)], v[1], v[NR]}'
