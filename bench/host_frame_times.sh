#!/usr/bin/env bash
# Frame time of each scene's default combination on each host, side by side:
# a window on a private Xvfb (GLX), EGL's surfaceless platform and each EGL
# device, at 256 x 256 and 1536 x 864. ROUNDS rounds, each running every
# host once in turn (the order rotating) with --frames 10 --repeats 1, so
# that the machine's load falls on all hosts alike. Prints a Markdown table:
# per scene and size, each host's median frame time over the rounds (p50 of
# each run) with its range, and its ratio to the Xvfb window's.
#   bench/host_frame_times.sh [ROUNDS]          (default 3)
set -uo pipefail
export LC_ALL=C
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-3}"
bench="$root/build/src/velmora-bench"
work="$(mktemp -d /tmp/velmora-host-times-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cd "$root/build/run"

hosts=("xvfb|--platform xvfb" "egl surfaceless|--platform egl")
devices=$(env -u DISPLAY "$bench" --device list 2>/dev/null | grep -c '^device ')
for ((d = 0; d < devices; d++)); do
    hosts+=("egl device $d|--platform egl --device $d")
done
scenes=("1|DRAW_ARRAYS" "2|USE_VBOS / PHONG / NO_USE / LOD off" "3|USE_DISPLAY_LISTS / PHONG / NO_USE / LOD off")

for size in 256x256 1536x864; do
    for scene in "${scenes[@]}"; do
        test="${scene%%|*}"
        name="${scene#*|}"
        for ((round = 0; round < rounds; round++)); do
            for ((i = 0; i < ${#hosts[@]}; i++)); do
                host="${hosts[$(((i + round) % ${#hosts[@]}))]}"
                label="${host%%|*}"
                read -r -a flags <<<"${host#*|}"
                out="$work/$size-$test-${label// /_}-$round.json"
                env -u DISPLAY "$bench" "${flags[@]}" --test "$test" --filter "$name" --size "$size" --warmup 2 \
                    --frames 10 --repeats 1 --json "$out" >/dev/null 2>"$work/last-error.txt" \
                    || { echo "failed: $label test $test $size" >&2; cat "$work/last-error.txt" >&2; }
            done
        done
    done
done

python3 - "$work" "${hosts[@]%%|*}" <<'PY'
import glob, json, os, statistics, sys
work, hosts = sys.argv[1], sys.argv[2:]
print("| scene | size | " + " | ".join(f"{h} ms (range)" for h in hosts) + " | " + " | ".join(f"{h} / xvfb" for h in hosts[1:]) + " |")
print("|---" * (2 + 2 * len(hosts) - 1) + "|")
for size in ("256x256", "1536x864"):
    for test in ("1", "2", "3"):
        medians = []
        for h in hosts:
            runs = []
            for path in glob.glob(os.path.join(work, f"{size}-{test}-{h.replace(' ', '_')}-*.json")):
                c = json.load(open(path))["combinations"]
                if c and c[0]["status"] == "":
                    runs.append(c[0]["p50"])
            medians.append((statistics.median(runs), min(runs), max(runs)) if runs else None)
        cells = [f"{m[0]:.2f} ({m[1]:.2f}–{m[2]:.2f})" if m else "none" for m in medians]
        base = medians[0][0] if medians[0] else None
        ratios = [f"{m[0] / base:.2f}" if m and base else "" for m in medians[1:]]
        print(f"| {test} | {size} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
PY
