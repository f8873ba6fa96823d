#!/usr/bin/env bash
# Records the OpenGL calls of a few frames of each scene with apitrace and
# writes them as text, one file per run, with what depends on the clock
# masked (the frame-rate text's bitmap calls, the GPU timestamps read back), as are the window's X id and
# freeglut's glXMakeContextCurrent calls (one per window event it handles).
# Two builds compared call for call show whether a change of structure
# changed what reaches the driver:
#   tools/trace-frames.sh OLD/build/src/velmora-bench /tmp/old
#   tools/trace-frames.sh NEW/build/src/velmora-bench /tmp/new
#   diff -r /tmp/old /tmp/new
# The bench runs in build/run of this checkout (its Textures/ and Models/),
# under the current display or a private Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bench="$(realpath "$1")"
out="$(mkdir -p "$2" && realpath "$2")"
"$root/tools/ensure-packages.sh" test
cd "$root/build/run"

record() {
    local name="$1"
    shift
    rm -f "$out/$name.trace"
    # As a sweep's child: the frames are drawn in the traced process itself,
    # not in children that would write over its trace file.
    VELMORA_BENCH_CHILD="$out/$name.child" "$root/tools/with-display.sh" apitrace trace --api gl \
        -o "$out/$name.trace" "$bench" --size 128x128 --slices 8 \
        --model colored_sphere.ply --warmup 0 --frames 50 --repeats 1 "$@" >/dev/null 2>&1
    apitrace dump --call-nos=no --color=never "$out/$name.trace" \
        | grep -v -E '^(glBitmap|glRasterPos|glWindowPos)|^glPushClientAttrib\(mask = GL_CLIENT_PIXEL_STORE_BIT\)|^glPixelStorei\(pname = GL_UNPACK_|^glPopClientAttrib\(\)|^\s*$|^//' \
        | grep -v '^glXMakeContextCurrent' \
        | sed -E 's/0x[0-9a-f]{6,}/PTR/g; s/(drawable|draw|read) = [0-9]+/\1 = WINDOW/g; s/(GL_QUERY_RESULT, params = &)[0-9]+/\1TIME/' >"$out/$name.txt"
    rm -f "$out/$name.trace" "$out/$name.child".*
    echo "$name: $(wc -l <"$out/$name.txt") calls"
}

record test1 --test 1
record test2 --test 2 --filter "/ PHONG / NO_USE / LOD off"
record test2-lod --test 2 --lod --tessellation-level 2 --filter "/ PHONG / NO_USE / LOD on"
record test3 --test 3 --filter "/ PHONG / NO_USE / LOD off"
record test2-outline --test 2 --filter "USE_VBOS / PHONG / high-quality outline"
record test3-effects --test 3 --filter "USE_DISPLAY_LISTS / PHONG / "
