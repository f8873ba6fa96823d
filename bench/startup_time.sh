#!/usr/bin/env bash
# Times the program from its start to its first frame: the first "Current
# framerate" line, printed while the first frame is drawn.
#
#   bench/startup_time.sh [RUNS] [--vs OTHER_VELMORA]
#
# RUNS rounds (default 10), all on one display (a private Xvfb when there is
# none), each round starting in turn, in an order that rotates from round to
# round: velmora -test 1, -test 2 and with no options (test 3, the dragon), and
# Assimp alone importing the same model (build/bench/assimp_import_baseline,
# whole process, start to exit). With --vs, another build of velmora runs
# the three tests in the same rounds, for a before-and-after comparison on
# the same load. Each start gives its wall time and its processor time (all
# its threads, user and system, read from /proc when the line comes): on a
# machine whose cores other work keeps busy, the wall time follows the
# share the scheduler grants, the processor time far less. Prints every
# start, then a Markdown table: median, minimum and maximum of both per
# program, the dragon against Assimp alone, and with --vs the medians of the
# paired ratios (this build over the other, same round) with their minimum
# and maximum.
#
#   bench/startup_time.sh RUNS [velmora options...]
#
# The same measurement for one set of options: each start and the median.
set -uo pipefail
export LC_ALL=C # decimal points in the timings and in awk
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=10
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    runs="$1"
    shift
fi
other=""
if [ "${1:-}" = "--vs" ]; then
    other="$(realpath "${2:?--vs needs the other velmora}")"
    [ -x "$other" ] || { echo "not a program: $other" >&2; exit 2; }
    shift 2
fi
cmake --build "$root/build" --target velmora_run_directory velmora assimp_import_baseline >/dev/null || exit 1
velmora="$root/build/src/velmora"
baseline="$root/build/bench/assimp_import_baseline"
model="Models/dragon.ply"
cd "$root/build/run" || exit 1

# Runs inside the display. "WALL CPU": milliseconds from the start of a
# command to the first frame-rate line on its standard output, and the
# processor time the program had used by then ("none none" when it ended
# or hung for 60 s without one). The line is read from a pipe as it comes,
# the program is stopped at once, and nothing polls beside it.
measure_functions='
first_frame_ms() {
    local pidfile start found
    pidfile="$(mktemp)"
    start=$EPOCHREALTIME
    found="$({ timeout 60 "$@" 2>/dev/null & echo $! >"$pidfile"; wait; } |
        { if grep -m 1 -q "^Current framerate"; then
              limit="$(cat "$pidfile")"
              echo "$EPOCHREALTIME $(cut -d")" -f2- "/proc/$(pgrep -P "$limit")/stat" | cut -d" " -f13,14)"
              kill "$limit" 2>/dev/null
          fi
          cat >/dev/null; })"
    rm -f "$pidfile"
    if [ -z "$found" ]; then echo none none; return; fi
    read -r end user system <<<"$found"
    awk -v s="$start" -v e="$end" -v t="$(( user + system ))" -v hz="$(getconf CLK_TCK)" \
        "BEGIN {printf \"%.0f %.0f\", (e - s) * 1000, t * 1000 / hz}"
}
# The same of a whole process, start to exit ("none none" when it failed).
whole_ms() {
    local timing
    timing="$( { TIMEFORMAT="%3R %3U %3S"; time "$@" >/dev/null 2>&1; } 2>&1)" || { echo none none; return; }
    awk -v t="$timing" "BEGIN {split(t, v, \" \"); printf \"%.0f %.0f\", v[1] * 1000, (v[2] + v[3]) * 1000}"
}
'

if [ $# -gt 0 ]; then
    # One configuration, as the script always measured it.
    times=()
    for run in $(seq "$runs"); do
        read -r milliseconds cpu <<<"$("$root/tools/with-display.sh" bash -c "$measure_functions"'
            first_frame_ms "$@"' "$velmora" "$velmora" "$@" 2>/dev/null)"
        echo "run $run: ${milliseconds} ms (processor ${cpu} ms)"
        times+=("$milliseconds")
    done
    printf '%s\n' "${times[@]}" | grep -v none | sort -g |
        awk '{v[NR]=$1} END {if (NR) printf "median %d ms (min %d, max %d)\n", v[int((NR+1)/2)], v[1], v[NR]}'
    exit 0
fi

# The entries of a round: a label and how it is timed.
labels=("velmora -test 1" "velmora -test 2" "velmora (test 3)" "assimp_import_baseline")
commands=("first_frame_ms $velmora -test 1" "first_frame_ms $velmora -test 2" "first_frame_ms $velmora"
    "whole_ms $baseline $model")
if [ -n "$other" ]; then
    labels+=("other -test 1" "other -test 2" "other (test 3)")
    commands+=("first_frame_ms $other -test 1" "first_frame_ms $other -test 2" "first_frame_ms $other")
fi
count=${#labels[@]}

results="$(mktemp)"
trap 'rm -f "$results"' EXIT
echo "$runs rounds of ${count} starts, the order rotating; velmora: $velmora${other:+, other: $other}"
"$root/tools/with-display.sh" bash -c "$measure_functions"'
    runs=$1 count=$2
    shift 2
    for round in $(seq "$runs"); do
        for step in $(seq 0 $((count - 1))); do
            i=$(( (step + round - 1) % count ))
            echo "$round $i $(eval "${@:$((i + 1)):1}")"
        done
    done' bash "$runs" "$count" "${commands[@]}" 2>/dev/null | tee "$results" |
    while read -r round i ms cpu; do echo "round $round: ${labels[$i]}: $ms ms (processor $cpu ms)"; done

# Median, minimum and maximum of the numbers on standard input.
spread() {
    grep -v none | sort -g | awk '{v[NR] = $1}
        END {if (!NR) {print "none none none"; exit}
             m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR]}'
}
# Field 3 is the wall time, 4 the processor time.
column() { awk -v i="$1" -v f="$2" '$2 == i {print $f}' "$results" | spread; }
# Per round, entry a over entry b, of field f.
ratios() {
    awk -v a="$1" -v b="$2" -v f="$3" '$2 == a {x[$1] = $f} $2 == b {y[$1] = $f}
        END {for (r in x) if (x[r] != "none" && y[r] != "none" && y[r] > 0) printf "%.4f\n", x[r] / y[r]}' "$results" |
        spread
}

echo
echo "Start to the first frame-rate line (Assimp alone: start to exit), $runs starts each:"
echo
echo "| program | wall median ms | min | max | processor median ms | min | max |"
echo "|---|---|---|---|---|---|---|"
for i in $(seq 0 $((count - 1))); do
    read -r m lo hi <<<"$(column "$i" 3)"
    read -r cm clo chi <<<"$(column "$i" 4)"
    echo "| ${labels[$i]} | $m | $lo | $hi | $cm | $clo | $chi |"
done
echo
read -r m lo hi <<<"$(ratios 2 3 3)"
read -r cm clo chi <<<"$(ratios 2 3 4)"
echo "velmora (test 3) over Assimp alone, paired by round: wall $m ($lo to $hi), processor $cm ($clo to $chi)"
if [ -n "$other" ]; then
    for t in 0 1 2; do
        read -r m lo hi <<<"$(ratios "$t" $((t + 4)) 3)"
        read -r cm clo chi <<<"$(ratios "$t" $((t + 4)) 4)"
        echo "${labels[$t]} over the other build, paired by round: wall $m ($lo to $hi), processor $cm ($clo to $chi)"
    done
fi
