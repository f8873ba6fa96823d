#!/usr/bin/env bash
# Runs a command with an X display: the current one when it answers,
# otherwise a private Xvfb (24-bit, GLX) that is stopped afterwards.
set -uo pipefail

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$@"
fi

number=99
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
    number=$((number + 1))
done
echo "No X display reachable: starting Xvfb on :${number}" >&2
# -noreset: by default the server resets when its last client leaves and
# refuses connections meanwhile, which breaks the next test that starts.
Xvfb ":${number}" -screen 0 1920x1080x24 +extension GLX -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
stop_xvfb() { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
trap stop_xvfb EXIT
trap 'exit 143' INT TERM
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${number}" ] && break
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb failed to start on :${number}" >&2
        exit 1
    fi
    sleep 0.1
done
export DISPLAY=":${number}"
"$@"
exit $?
