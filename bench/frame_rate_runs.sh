#!/usr/bin/env bash
# Starts the program RUNS times for SECONDS each (its own Xvfb when there is
# no display) and prints, per run, the median of its "Current framerate"
# lines, then the spread over all runs. The first line of each run (printed
# before the first frame) is left out. KEYS (X key names, space separated)
# are typed into the window once it is up, e.g. KEYS="F1" for another
# caching method; the lines before the last key's effect are left out too.
#   [KEYS="..."] bench/frame_rate_runs.sh RUNS SECONDS [velmora options...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:?runs}"
seconds="${2:?seconds}"
shift 2
cmake --build "$root/build" --target velmora_run_directory velmora >/dev/null
cd "$root/build/run"
medians=()
for run in $(seq "$runs"); do
    out="$(timeout -s INT "$seconds" "$root/tools/with-display.sh" bash -c '
        "$0" "$@" &
        pid=$!
        if [ -n "${KEYS:-}" ]; then
            until window="$(xdotool search --name "^Velmora Version" 2>/dev/null | head -n 1)" && [ -n "$window" ]; do
                sleep 0.2
            done
            xdotool windowfocus --sync "$window" key $KEYS
            echo "Keys sent."
        fi
        wait "$pid"' "$root/build/src/velmora" "$@" 2>/dev/null)"
    # Only the lines printed after the keys took effect count.
    [ -n "${KEYS:-}" ] && out="$(printf '%s\n' "$out" | sed -n '/^Keys sent\./,$p' | tail -n +2)"
    median="$(printf '%s\n' "$out" | sed -n 's/^Current framerate: \([0-9.]*\) FPS.*/\1/p' | tail -n +2 | sort -g |
        awk '{v[NR]=$1} END {if (NR == 0) print "none"; else if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}')"
    echo "run $run: median $median FPS"
    medians+=("$median")
done
printf '%s\n' "${medians[@]}" | grep -v none | sort -g |
    awk '{v[NR]=$1} END {if (NR) printf "runs %d: min %s, median %s, max %s FPS\n", NR, v[1], v[int((NR+1)/2)], v[NR]}'
