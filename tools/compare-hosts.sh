#!/usr/bin/env bash
# Draws the small validation's frames (overlay off) on a private Xvfb and on
# EGL with no X server, and checks that the two hosts draw every frame byte
# for byte alike. Left out, and listed: frames a fault of the driver spoils
# (their pixels change from run to run on one host too) and frames only
# one host can draw (motion blur needs the accumulation buffer EGL lacks).
# Usage: tools/compare-hosts.sh VELMORA_BENCH RUN_DIRECTORY [bench options...]
# Exit status 0 when they agree, 1 when a frame differs or a run fails.
set -euo pipefail
bench="$1"
run_directory="$2"
shift 2
options=(--validate --lod --tessellation-level 1 --slices 8 --model primitives.obj --size 128x128 --seed 1 "$@")

work="$(mktemp -d /tmp/velmora-hosts-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/x11" "$work/egl"
cd "$run_directory"
"$bench" --platform xvfb "${options[@]}" --frames-out "$work/x11" >"$work/x11.txt" 2>&1 &
x11=$!
env -u DISPLAY "$bench" --platform egl "${options[@]}" --frames-out "$work/egl" >"$work/egl.txt" 2>&1 &
egl=$!
failed=0
wait "$x11" || { echo "the xvfb run failed:"; tail -5 "$work/x11.txt"; failed=1; }
wait "$egl" || { echo "the egl run failed:"; tail -5 "$work/egl.txt"; failed=1; }
[ "$failed" -eq 0 ] || exit 1

python3 - "$work" <<'EOF'
import os, sys
work = sys.argv[1]
def frames(host):
    with open(os.path.join(work, host, "index.txt"), encoding="utf-8") as index:
        renderer = index.readline().strip()
        rows = [line.rstrip("\n").split("\t") for line in index if line.strip()]
    return renderer, {f"test {t} {name}": os.path.join(work, host, f) for t, name, f in rows}
def spoiled(host):
    with open(os.path.join(work, host, "driver-faults.txt"), encoding="utf-8") as listed:
        return {f"test {t} {name}": fault for t, name, fault in (l.rstrip("\n").split("\t") for l in listed if l.strip())}
x_renderer, x = frames("x11")
e_renderer, e = frames("egl")
faults = {**spoiled("x11"), **spoiled("egl")}
print(f"xvfb: {x_renderer}\negl:  {e_renderer}")
same, differing = 0, []
for name in sorted(set(x) & set(e)):
    if name in faults:
        continue
    with open(x[name], "rb") as a, open(e[name], "rb") as b:
        if a.read() == b.read():
            same += 1
        else:
            differing.append(name)
only_x = sorted(set(x) - set(e))
only_e = sorted(set(e) - set(x))
unexpected = [n for n in only_x if not n.endswith("motion blur")] + only_e
common_faults = sorted(n for n in set(x) & set(e) if n in faults)
print(f"{same} frames byte-identical, {len(differing)} differ, {len(common_faults)} left out as spoiled by a "
      f"driver fault ({', '.join(sorted(set(faults.values()))) or 'none'}), {len(only_x)} drawn on xvfb only, "
      f"{len(only_e)} on egl only")
for name in differing:
    print("  differs:", name)
for name in unexpected:
    print("  drawn on one host only:", name)
sys.exit(1 if differing or unexpected or same == 0 else 0)
EOF
