#!/usr/bin/env bash
# Regenerates the README's screenshots in docs/screenshots/: builds the
# Release program, runs it from build/run under a private Xvfb, types each
# picture's keys into its window and saves the window, scaled to 800 pixels
# wide. Usage: tools/screenshots.sh [NAME...]   (default: every picture)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
out="$root/docs/screenshots"
width=800
"$root/tools/ensure-packages.sh" build run
for command in Xvfb xdotool import convert; do
    command -v "$command" >/dev/null || { echo "screenshots: $command missing (tools/ensure-packages.sh test)" >&2; exit 1; }
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target velmora velmora_run_directory >&2

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# The tests' screen, 1920 x 1080, gives the 1536 x 864 window the overlay's
# text is laid out for. Xvfb writes the display number it took.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 +extension GLX -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-

# Polls a condition (a shell command) every 0.2 s for at most $1 seconds.
wait_until() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        if [ "$SECONDS" -ge "$end" ]; then
            return 1
        fi
        sleep 0.2
    done
}
wait_until 30 test -s "$work/display" || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"

# Frame-rate lines the program printed after the first line containing
# $2 (after the start when $2 is empty). Each frame-rate line comes from a
# frame drawn after every key before it was handled.
rate_lines_after() {
    awk -v mark="$2" 'BEGIN { found = (mark == "") } found && /Current framerate: / { n++ }
        !found && index($0, mark) { found = 1 } END { print n + 0 }' "$1"
}
rates_at_least() { [ "$(rate_lines_after "$1" "$2")" -ge "$3" ]; }
has_line() { grep -qF -- "$2" "$1"; }
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
window_appears() { [ -n "$(window_of "$1")" ]; }

# shoot NAME TITLE "ARGUMENTS" "KEYS" "LAST MESSAGE" [SECONDS]: starts the
# program in build/run, types KEYS (xdotool key names; "drag DX DY" drags
# with the left button from the window's centre instead) once it draws,
# waits for the message of the last key and for two frame-rate lines after
# it, and saves the window.
shoot() {
    local name=$1 title="Velmora Version 7.0.0.0: $2" arguments=$3 keys=$4 last=$5 limit=${6:-300}
    local log="$work/$name.out" window="" before=0
    echo "screenshots: $name" >&2
    (cd "$build/run" && exec "$build/src/velmora" $arguments >"$log" 2>&1) &
    program_pid=$!
    wait_until 60 window_appears "$title" || true
    window="$(window_of "$title")"
    [ -n "$window" ] || { echo "screenshots: no window '$title'" >&2; cat "$log" >&2; exit 1; }
    wait_until "$limit" rates_at_least "$log" "" 2 || { echo "screenshots: $name does not draw" >&2; exit 1; }
    before=$(rate_lines_after "$log" "")
    case "$keys" in
        "") ;;
        drag\ *)
            # A drag prints nothing: three more frame-rate lines instead.
            set -- $keys
            xdotool mousemove --window "$window" 768 432 mousedown 1 mousemove_relative -- "$2" "$3" mouseup 1
            wait_until "$limit" rates_at_least "$log" "" $((before + 3)) || { echo "screenshots: $name stopped" >&2; exit 1; }
            ;;
        *)
            xdotool windowfocus --sync "$window"
            xdotool key --delay 20 $keys
            wait_until "$limit" has_line "$log" "$last" || { echo "screenshots: no '$last'" >&2; tail "$log" >&2; exit 1; }
            ;;
    esac
    wait_until "$limit" rates_at_least "$log" "$last" 2 || { echo "screenshots: $name: no frame after the keys" >&2; exit 1; }
    import -window "$window" "$work/$name.png"
    # 256 colours keep every picture well under 200 KB.
    convert "$work/$name.png" -resize "${width}x" -strip -colors 256 "PNG8:$out/$name.png"
    xdotool windowfocus --sync "$window" key Escape
    wait_until 60 has_line "$log" "Now exiting the Corvane Tests." || kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
    echo "screenshots: $out/$name.png ($(stat -c %s "$out/$name.png") bytes)" >&2
}

wanted=" ${*:-all} "
want() { [ "$wanted" = " all " ] || [[ "$wanted" == *" $1 "* ]]; }
mkdir -p "$out"

# A drag turns the cube so that three faces show.
want test1 && shoot test1 "VBO Tests" "-test 1" "drag 40 30" ""
want test2 && shoot test2 "Super Quadrics Tests" "-test 2" "" ""
# Tessellation and wireframe apart: llvmpipe (Mesa 22.3.6) draws unfilled
# polygons after a tessellation stage as lines across the whole window.
want test2-tessellation && shoot test2-tessellation "Super Quadrics Tests" "-test 2" "F10" "with LOD turned on."
want test2-wireframe && shoot test2-wireframe "Super Quadrics Tests" "-test 2" "w" "Toggle Wireframe: on"
want test2-outline && shoot test2-outline "Super Quadrics Tests" "-test 2" "b k" "Toggle High Quality Outline:on"
want test3 && shoot test3 "Model Loader Tests" "-test 3" "" ""
# On black the mapped scene shows; on white the models hardly change. The
# model list: the sphere mirrors the dragon and the torus.
want test3-environment && shoot test3-environment "Model Loader Tests" "-test 3 -useModelLoaderDescriptor" "b e" "Toggle Environment Mapping:on"
want test3-model-list && shoot test3-model-list "Model Loader Tests" "-test 3 -useModelLoaderDescriptor" "" ""
exit 0
