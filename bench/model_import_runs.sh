#!/usr/bin/env bash
# Times velmora-modelinfo against the Assimp-only baseline
# (assimp_import_baseline: the same import flags, nothing else) on each
# model: RUNS pairs of whole processes, the two alternating and each pair
# starting with the other program than the one before, after one untimed
# warm-up run of each. Prints every pair, then a Markdown table, a row per
# model: median wall time of each, the median of the paired wall-time
# ratios with their minimum and maximum, the same of the CPU time (user
# plus system: on a busy machine it varies less than the wall time), and
# the median peak resident memory of each with their ratio. Models default
# to the generated dragon.
#   bench/model_import_runs.sh [RUNS] [MODEL...]        (RUNS: 7 or more, default 7)
set -uo pipefail
export LC_ALL=C # decimal points in the timings and in awk
root="$(cd "$(dirname "$0")/.." && pwd)"
runs=7
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    runs="$1"
    shift
fi
# Fewer pairs give no median worth the name on a shared machine.
[ "$runs" -ge 7 ] || { echo "RUNS must be at least 7" >&2; exit 2; }
models=("$@")
[ ${#models[@]} -gt 0 ] || models=("$root/build/run/Models/dragon.ply")
if [ ! -x /usr/bin/time ]; then
    echo "needs /usr/bin/time for the peak memory: tools/ensure-packages.sh bench" >&2
    exit 1
fi
cmake --build "$root/build" --target velmora_run_directory velmora-modelinfo assimp_import_baseline >/dev/null || exit 1
baseline="$root/build/bench/assimp_import_baseline"
modelinfo="$root/build/src/velmora-modelinfo"
memory="$(mktemp)"
trap 'rm -f "$memory"' EXIT

# One whole process: prints "WALL CPU KIB" (seconds, user plus system
# seconds, peak resident set). Bash's own timing keeps milliseconds, where
# /usr/bin/time rounds to hundredths; its start costs both programs alike.
measure() {
    local timing wall user system
    if ! timing="$( { time /usr/bin/time -f %M -o "$memory" "$@" >/dev/null 2>&1; } 2>&1)"; then
        echo "failed: $*" >&2
        return 1
    fi
    read -r wall user system <<<"$timing"
    echo "$wall $(awk -v u="$user" -v s="$system" 'BEGIN {printf "%.3f", u + s}') $(tail -n 1 "$memory")"
}
TIMEFORMAT="%3R %3U %3S"

# Median, minimum and maximum of the numbers on standard input.
spread() {
    sort -g | awk '{v[NR] = $1}
        END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR]}'
}

rows=()
for model in "${models[@]}"; do
    [ -f "$model" ] || { echo "no such model: $model" >&2; exit 1; }
    name="$(basename "$model")"
    measure "$baseline" "$model" >/dev/null || exit 1
    measure "$modelinfo" "$model" >/dev/null || exit 1
    pairs=""
    for pair in $(seq "$runs"); do
        if [ $((pair % 2)) -eq 1 ]; then
            b="$(measure "$baseline" "$model")" && v="$(measure "$modelinfo" "$model")" || exit 1
        else
            v="$(measure "$modelinfo" "$model")" && b="$(measure "$baseline" "$model")" || exit 1
        fi
        read -r bs bc bk <<<"$b"
        read -r vs vc vk <<<"$v"
        ratio="$(awk -v b="$bs" -v v="$vs" 'BEGIN {printf "%.4f", v / b}')"
        cpu="$(awk -v b="$bc" -v v="$vc" 'BEGIN {printf "%.4f", (b > 0 ? v / b : 0)}')"
        printf '%s pair %d: baseline %.3f s (CPU %.3f s) %d KiB, velmora-modelinfo %.3f s (CPU %.3f s) %d KiB, ratio %.3f\n' \
            "$name" "$pair" "$bs" "$bc" "$bk" "$vs" "$vc" "$vk" "$ratio"
        pairs+="$bs $bk $vs $vk $ratio $cpu"$'\n'
    done
    column() { printf '%s' "$pairs" | awk -v c="$1" '{print $c}' | spread; }
    read -r bs _ <<<"$(column 1)"
    read -r bk _ <<<"$(column 2)"
    read -r vs _ <<<"$(column 3)"
    read -r vk _ <<<"$(column 4)"
    read -r rm rmin rmax <<<"$(column 5)"
    read -r cm cmin cmax <<<"$(column 6)"
    rows+=("$(awk -v n="$name" -v bs="$bs" -v vs="$vs" -v rm="$rm" -v rmin="$rmin" -v rmax="$rmax" \
        -v cm="$cm" -v cmin="$cmin" -v cmax="$cmax" -v bk="$bk" -v vk="$vk" 'BEGIN {
            printf "| %s | %.3f s | %.3f s | %.3f (%.3f to %.3f) | %.3f (%.3f to %.3f) | %.1f MiB | %.1f MiB | %.3f |",
                n, bs, vs, rm, rmin, rmax, cm, cmin, cmax, bk / 1024, vk / 1024, vk / bk}')")
done
echo
echo "$runs pairs per model, medians:"
echo
echo "| model | baseline | velmora-modelinfo | time ratio (min to max) | CPU time ratio (min to max) | baseline peak | velmora-modelinfo peak | peak ratio |"
echo "|---|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
