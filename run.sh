#!/usr/bin/env bash
# Builds Velmora (Release) and runs it from its run directory with the given
# options, e.g. ./run.sh -test 1
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
"$root/tools/ensure-packages.sh" build run
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
cmake --build "$root/build" --target velmora_run_directory velmora >&2
cd "$root/build/run"
exec "$root/tools/with-display.sh" "$root/build/src/velmora" "$@"
