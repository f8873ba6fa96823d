#!/usr/bin/env bash
# Soak test: drives the real program, one scene at a time, under a private
# Xvfb with random keys of the scene's key table, F-keys, window resizes and
# mouse drags, and fails (exit 1, one line per failing scene) on
#  - a crash: the program ends on its own;
#  - a hang: no "Current framerate" line for 10 s (one is printed a second);
#  - any output line containing "glGetError() returned";
#  - resident memory (VmRSS) growing more than 5 % between the mean of the
#    first third and of the last third of samples, once there are at least
#    90 (runs of about 25 minutes); shorter runs print the figure only.
# The first third of the time is a random walk over the whole key table.
# The rest plays one phrase of random actions (drawn from the same seeded
# sequence) again and again, at least three rounds, each from the start-up
# state (every toggle as it was, Phong, buffer objects, no geometry shader,
# grid repetition 1 and 38 slices) in a 1024x768 window; after each round
# the scene is brought back there, runs two more frame-rate lines, and the
# memory is sampled. The samples thus compare the same history: a rebuild
# to the same size must return to the same footprint. (Sampling during the
# random walk would measure the driver instead: it compiles and keeps code
# for every new combination of options, so memory there grows with the
# states reached.) Each run's actions are written beside its output.
#
#   tools/soak.sh [--seconds N | --minutes M] [--rounds R] [--seed S] [--tests 1,2,3]
#
# --rounds sets the least number of rounds of the repeated phrase (default
# 3, the fewest that give a memory figure). ./test.sh runs a short soak
# with one round: its memory figure is never judged, and the crash, hang
# and error checks see the phrase played and the way back to the start-up
# state all the same.
#
# Seeded through bash's RANDOM, so the sequence of actions repeats; only how
# many of them fit in the time depends on the machine. The seed and the
# command to repeat the run are printed first and with every failure.
# VELMORA_BINARY overrides the program (build/src/velmora); it is run from
# build/run, where Textures/ and Models/ are. The keys come from the
# velmora-bench beside it (--list-keys); VELMORA_BENCH_BINARY overrides it.
#
# Limits, chosen so that a software driver (llvmpipe) neither runs out of
# memory nor takes seconds per frame, which the hang check would report:
#  - 'p' (more grid repetitions) is only sent while the repetition is below
#    3, otherwise an 'o' goes instead; 'x' (more slices) only below 42
#    slices, otherwise a 'z'. The script follows both values (clamped like
#    the program does) from their defaults, 1 and 38.
#  - LOD stays off: F10-F12 are never sent. With the default tessellation
#    level of 32 a frame takes seconds to a minute on llvmpipe. The LOD-only
#    keys (7 8 n m space) are still sent: with LOD off they must do nothing.
#  - No unfilled polygons (an outline pass or wireframe) together with the
#    geometry shader modes F8/F9: llvmpipe draws those through a slow path
#    and a frame takes 8 s to over 30 s (the high-quality outline 'k' and
#    F9 at 1133x602; wireframe and F8 on the dragon at 1600x1000). Outlines
#    come from 'j', 'k' and the cartoon models 5 and 6 (which bring one); a
#    key that would make the pair is replaced: F8/F9 by '3' (Blinn-Phong,
#    outline off) or 'w' (wireframe off), the outline keys and 'w' by F7
#    (no geometry shader). The script follows the outline and wireframe
#    state as the program's rules change it. The warm-up sends F8/F9 before
#    anything else is switched on.
#  - No Escape among the random keys; it ends each scene instead, and the
#    program must then exit with status 0.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds=60
seed=$(( $(date +%s) % 32768 ))
tests="1,2,3"
least_rounds=3
usage() { echo "usage: $0 [--seconds N | --minutes M] [--rounds R] [--seed S] [--tests 1,2,3]" >&2; exit 2; }
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) [ $# -ge 2 ] || usage; seconds="$2"; shift 2 ;;
    --minutes) [ $# -ge 2 ] || usage; seconds=$(( $2 * 60 )); shift 2 ;;
    --rounds) [ $# -ge 2 ] || usage; least_rounds="$2"; shift 2 ;;
    --seed) [ $# -ge 2 ] || usage; seed="$2"; shift 2 ;;
    --tests) [ $# -ge 2 ] || usage; tests="$2"; shift 2 ;;
    -h|--help) usage ;;
    *) usage ;;
    esac
done
[[ "$seconds" =~ ^[0-9]+$ && "$seconds" -gt 0 ]] || usage
[[ "$seed" =~ ^[0-9]+$ ]] || usage
[[ "$least_rounds" =~ ^[0-9]+$ && "$least_rounds" -gt 0 ]] || usage
[[ "$tests" =~ ^[123](,[123])*$ ]] || usage

binary="${VELMORA_BINARY:-$root/build/src/velmora}"
bench="${VELMORA_BENCH_BINARY:-$(dirname "$binary")/velmora-bench}"
rundir="$root/build/run"
[ -x "$binary" ] || { echo "soak: no program at $binary (build the velmora target)" >&2; exit 2; }
[ -x "$bench" ] || { echo "soak: no velmora-bench at $bench for the key list (build the velmora-bench target)" >&2; exit 2; }
key_list="$("$bench" --list-keys)" || { echo "soak: $bench --list-keys failed" >&2; exit 2; }
[ -d "$rundir" ] || { echo "soak: no run directory $rundir (build velmora_run_directory)" >&2; exit 2; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "soak: $tool is missing" >&2; exit 2; }
done

repeat="$root/tools/soak.sh --seconds $seconds --rounds $least_rounds --seed $seed --tests $tests"
[ -z "${VELMORA_BINARY:-}" ] || repeat="VELMORA_BINARY=$VELMORA_BINARY $repeat"
[ -z "${VELMORA_BENCH_BINARY:-}" ] || repeat="VELMORA_BENCH_BINARY=$VELMORA_BENCH_BINARY $repeat"
echo "soak: seed $seed, $seconds s per scene, tests $tests"
echo "soak: repeat with: $repeat"

work="$(mktemp -d /tmp/velmora-soak.XXXXXX)"
xvfb_pid=""
program_pid=""
cleanup() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT
trap 'exit 143' INT TERM

# Always a display of our own: the soak resizes windows and moves the
# pointer, which must not disturb (or be disturbed by) anyone's session.
number=99
while [ -e "/tmp/.X${number}-lock" ] || [ -e "/tmp/.X11-unix/X${number}" ]; do
    number=$((number + 1))
done
# -noreset: otherwise the server resets when the last client leaves, between
# two scenes, and refuses connections meanwhile.
Xvfb ":${number}" -screen 0 1920x1080x24 +extension GLX -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${number}" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "soak: Xvfb failed to start on :${number}" >&2; exit 2; }
    sleep 0.1
done
export DISPLAY=":${number}"

xdo() { timeout 10 xdotool "$@" >/dev/null 2>&1; }

# Actions in the phrase that the memory check repeats: about 5 s of them,
# so with the return to the start-up state a round lasts some 10 s.
phrase_length=8
# Samples the memory rule needs before it judges. One sample of the
# superquadric scene can sit 10 % above or below the next in the same state
# (the heap keeps what the driver's frames and rebuilds free), so a mean of
# a few says nothing: three, from a 30-second run, once failed at +17 %.
# 30-minute runs, with 140 samples and more, held within 5 %.
judged_samples=90
# A round lasts 10 s at the least, so shorter runs never reach the samples.
memory_judged_seconds=$((judged_samples * 10))

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null; }

frame_lines() { grep -c "Current framerate" "$1" 2>/dev/null; }

# Keys of each scene's table as velmora-bench --list-keys gives them (test,
# xdotool name, label, tab-separated): the ordinary keys but Escape, which
# ends each scene instead, and the F-keys but F10-F12, which turn LOD on.
scene_keys() {
    awk -F'\t' -v test="$1" '$1 == test && $2 != "Escape" && $2 !~ /^F[0-9]+$/ { printf "%s%s", sep, $2; sep = " " }
        END { print "" }' <<<"$key_list"
}
scene_fkeys() {
    awk -F'\t' -v test="$1" '$1 == test && $2 ~ /^F([1-9])$/ { printf "%s%s", sep, $2; sep = " " }
        END { print "" }' <<<"$key_list"
}

failures=()
summary=()
memory=()

# The state the script follows, as the program's key rules change it. The
# functions below use soak_scene's locals (bash scoping is dynamic).
note_key() {
    local key="$1"
    case "$key" in
    p) repetition=$((repetition < 250 ? repetition + 1 : 250)) ;;
    o) repetition=$((repetition > 1 ? repetition - 1 : 1)) ;;
    x) slices=$((slices < 50 ? slices + 1 : 50)) ;;
    z) slices=$((slices > 3 ? slices - 1 : 3)) ;;
    1|2|3|4) lighting="$key"; outline=0; hq=0 ;;
    5|6) lighting="$key"; if [ "$outline" -eq 0 ] && [ "$hq" -eq 0 ]; then outline=1; fi ;;
    j) outline=$((1 - outline)); [ "$outline" -eq 0 ] || hq=0 ;;
    k) hq=$((1 - hq)); [ "$hq" -eq 0 ] || outline=0 ;;
    F1|F2|F3|F4|F5) method="$key" ;;
    F7|F8|F9) gs="$key" ;;
    # Texturing, spherical and (in the model scene) environment mapping
    # imply one another as the program's rules say.
    t)
        if [ "$test" = 3 ] && [ "$sphere" -eq 1 ]; then env=0; sphere=0; texture=0; fi
        if [ "$test" = 2 ] && [ "$sphere" -eq 1 ]; then sphere=0; texture=0; fi
        texture=$((1 - texture))
        [ "$texture" -eq 1 ] || { env=0; sphere=0; }
        ;;
    s)
        if [ "$test" = 3 ] && [ "$env" -eq 1 ]; then env=0; sphere=0; texture=0; fi
        sphere=$((1 - sphere)); texture=$sphere
        [ "$sphere" -eq 0 ] || env=0
        ;;
    e)
        if [ "$test" = 3 ]; then
            env=$((1 - env)); texture=$env; sphere=$env
        else
            flipped[e]=$((1 - ${flipped[e]:-0}))
        fi
        ;;
    v|a|b|w|c|g|u|d|f|q|l|F6) flipped[$key]=$((1 - ${flipped[$key]:-0})) ;;
    esac
}

send_key() {
    xdo key "$1"
    note_key "$1"
    sent=$((sent + 1))
    echo "$((SECONDS - begin)) s: key $1" >>"$actions"
}

# Brings the scene back to its start-up state in a 1024x768 window and
# waits for two more frame-rate lines. Returns 1, with the reason set, when
# the program ends or stops drawing meanwhile.
steer_to_reference() {
    echo "$((SECONDS - begin)) s: back to the start-up state" >>"$actions"
    xdo windowsize "$window" 1024 768
    xdo windowfocus "$window"
    if [ "$test" != 1 ]; then
        [ "$gs" = F7 ] || send_key F7
        [ "$lighting" = 2 ] && [ "$outline" -eq 0 ] && [ "$hq" -eq 0 ] || send_key 2
        [ "$method" = F5 ] || send_key F5
        while [ "$texture" -eq 1 ] || [ "$sphere" -eq 1 ] || [ "$env" -eq 1 ]; do
            if [ "$env" -eq 1 ]; then send_key e
            elif [ "$sphere" -eq 1 ]; then send_key s
            else send_key t
            fi
        done
    fi
    local key
    for key in "${!flipped[@]}"; do
        [ "${flipped[$key]}" -eq 0 ] || send_key "$key"
    done
    while [ "$repetition" -gt 1 ]; do send_key o; done
    while [ "$slices" -gt 38 ]; do send_key z; done
    while [ "$slices" -lt 38 ]; do send_key x; done
    local target=$(($(frame_lines "$log") + 2)) since=$SECONDS
    while [ "$(frame_lines "$log")" -lt "$target" ]; do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            wait "$program_pid"
            reason="crash: the program ended on its own (status $?)"
            return 1
        fi
        if [ $((SECONDS - since)) -ge 20 ]; then
            reason="hang: no two frame-rate lines in 20 s after returning to the start-up state"
            return 1
        fi
        sleep 0.2
    done
    seen_frames="$(frame_lines "$log")"
    last_frame=$SECONDS
}

# One action, chosen from RANDOM only, so the sequence is the seed's.
random_action() {
    local roll=$((RANDOM % 100)) key=""
    if [ "$roll" -lt 70 ]; then
        key="${keys[RANDOM % ${#keys[@]}]}"
        case "$key" in
        p) if [ "$repetition" -ge 3 ]; then key=o; fi ;;
        x) if [ "$slices" -ge 42 ]; then key=z; fi ;;
        5|6) if [ "$gs" != F7 ]; then key=F7; fi ;;
        j) if [ "$gs" != F7 ] && [ "$outline" -eq 0 ]; then key=F7; fi ;;
        k) if [ "$gs" != F7 ] && [ "$hq" -eq 0 ]; then key=F7; fi ;;
        w) if [ "$gs" != F7 ] && [ "${flipped[w]:-0}" -eq 0 ]; then key=F7; fi ;;
        esac
    elif [ "$roll" -lt 82 ]; then
        key="${fkeys[RANDOM % ${#fkeys[@]}]}"
        case "$key" in
        F8|F9)
            if [ "$outline" -eq 1 ] || [ "$hq" -eq 1 ]; then
                key=3
            elif [ "${flipped[w]:-0}" -eq 1 ]; then
                key=w
            fi
            ;;
        esac
    elif [ "$roll" -lt 91 ]; then
        local width=$((320 + RANDOM % 1281)) height=$((240 + RANDOM % 761))
        xdo windowsize "$window" "$width" "$height"
        resizes=$((resizes + 1))
        echo "$((SECONDS - begin)) s: resize ${width}x$height" >>"$actions"
    else
        local button=$((1 + RANDOM % 3)) steps=$((2 + RANDOM % 6))
        local x=$((20 + RANDOM % 280)) y=$((20 + RANDOM % 200))
        xdo mousemove --window "$window" "$x" "$y"
        xdo mousedown "$button"
        for _ in $(seq "$steps"); do
            x=$((x + RANDOM % 81 - 40)); y=$((y + RANDOM % 81 - 40))
            [ "$x" -ge 0 ] || x=0
            [ "$y" -ge 0 ] || y=0
            xdo mousemove --window "$window" "$x" "$y"
        done
        xdo mouseup "$button"
        drags=$((drags + 1))
        echo "$((SECONDS - begin)) s: drag with button $button" >>"$actions"
    fi
    if [ -n "$key" ]; then
        xdo windowfocus "$window"
        send_key "$key"
    fi
    local pause=$((200 + RANDOM % 600))
    sleep "0.$(printf '%03d' "$pause")"
}

# Fails (returns 1, reason set) when the program has ended, has printed no
# frame-rate line for 10 s, or has printed an OpenGL error.
check_program() {
    if ! kill -0 "$program_pid" 2>/dev/null; then
        wait "$program_pid"
        reason="crash: the program ended on its own (status $?)"
        return 1
    fi
    local now_frames
    now_frames="$(frame_lines "$log")"
    if [ "$now_frames" -gt "$seen_frames" ]; then
        seen_frames=$now_frames
        last_frame=$SECONDS
    elif [ $((SECONDS - last_frame)) -ge 10 ]; then
        reason="hang: no frame-rate line for $((SECONDS - last_frame)) s"
        return 1
    fi
    if grep -q "glGetError() returned" "$log"; then
        reason="OpenGL error: $(grep -m 1 "glGetError() returned" "$log")"
        return 1
    fi
}

# Reads the resident size into rss and keeps the peak.
note_peak() {
    rss="$(rss_kib "$program_pid")"
    if [ -n "$rss" ] && [ "$rss" -gt "$peak" ]; then
        peak=$rss
    fi
}

soak_scene() {
    local test="$1"
    local log="$work/test$test.log"
    local keys fkeys
    read -r -a keys <<<"$(scene_keys "$test")"
    read -r -a fkeys <<<"$(scene_fkeys "$test")"
    local slices=38 repetition=1 outline=0 hq=0 gs=F7 lighting=2 method=F5
    local texture=0 sphere=0 env=0
    local -A flipped=()
    local begin=$SECONDS last_frame=$SECONDS seen_frames=0
    local sent=0 resizes=0 drags=0
    local samples=() peak=0 rss="" reason=""
    local actions="$work/test$test.actions"
    : >"$actions"

    (cd "$rundir" && exec "$binary" -test "$test") >"$log" 2>&1 &
    program_pid=$!

    # Start-up (model import, first frame) can take long on a loaded machine.
    local window="" start=$SECONDS
    while [ -z "$window" ]; do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            wait "$program_pid"
            reason="crash: the program ended on its own (status $?) before its window appeared"
            break
        fi
        if [ $((SECONDS - start)) -gt 120 ]; then
            reason="hang: no window after 120 s"
            break
        fi
        window="$(timeout 5 xdotool search --onlyvisible --name . 2>/dev/null | head -n 1)"
        [ -n "$window" ] || sleep 0.2
    done
    while [ -z "$reason" ] && [ "$(frame_lines "$log")" -eq 0 ]; do
        if ! kill -0 "$program_pid" 2>/dev/null; then
            wait "$program_pid"
            reason="crash: the program ended on its own (status $?) before its first frame-rate line"
        elif [ $((SECONDS - start)) -gt 120 ]; then
            reason="hang: no frame-rate line in the first 120 s"
        fi
        sleep 0.2
    done

    [ -n "$reason" ] || xdo windowfocus --sync "$window"
    # Warm-up, not timed and not sampled: every key and F-key once, the
    # capped keys up to their caps and back, and the largest window the
    # resizes use. Shaders, textures, framebuffers and the driver's caches
    # are then all in place, so the memory check compares like with like
    # instead of reporting the first use of each feature as growth.
    if [ -z "$reason" ]; then
        local warm=("${fkeys[@]}")
        [ "$test" = 1 ] || warm+=(F7)
        for key in "${keys[@]}"; do
            case "$key" in
            p|o|x|z|1|2|3|4|5|6) ;;
            *) warm+=("$key") ;;
            esac
        done
        case "$test" in
        2) warm+=(p p o o x x x x z z z z) ;;
        esac
        # The lighting models and drawing paths three times round: the
        # driver's per-state caches (shader variants, each program with and
        # without the cartoon outline) take a few rounds to fill on the
        # dragon, and before they are full they look like growth. Once round
        # when the run is too short for its memory to be judged.
        if [ "$test" != 1 ]; then
            warm+=(5 6 1 3 4 2 F1 F2 F3 F4 F5)
            [ "$seconds" -lt "$memory_judged_seconds" ] || warm+=(5 6 1 3 4 2 F1 F2 F3 F4 F5 5 6 1 3 4 2)
        fi
        xdo windowsize "$window" 1600 1000
        resizes=$((resizes + 1))
        for key in "${warm[@]}"; do
            send_key "$key"
            sleep 0.3
        done
        steer_to_reference
    fi

    begin=$SECONDS
    last_frame=$SECONDS
    seen_frames="$(frame_lines "$log")"
    # First third: a random walk over the whole key table, for crashes,
    # hangs and errors. Its memory is read every 10 s for the peak only:
    # every combination of options it reaches for the first time makes the
    # driver compile and keep new code for it (llvmpipe's shader variants:
    # one more executable mapping and some 400 KiB of heap each, by the
    # variant limits of its source up to hundreds of MiB), so resident
    # memory there grows with the states seen, not with time.
    local explore_until=$((begin + seconds / 3)) next_peak=$((SECONDS + 10))
    while [ -z "$reason" ] && [ "$SECONDS" -lt "$explore_until" ]; do
        random_action
        check_program || break
        if [ "$SECONDS" -ge "$next_peak" ]; then
            note_peak
            next_peak=$((SECONDS + 10))
        fi
    done

    # The rest: one phrase of actions, drawn from the same sequence, played
    # again and again from the start-up state, at least three times (or
    # --rounds). The driver has compiled its states after the first round,
    # so the samples taken at the end of each round (back in the start-up
    # state, in the 1024x768 window) compare the same history: memory that
    # grows here is memory a rebuild to the same size did not give back.
    if [ -z "$reason" ]; then
        steer_to_reference
    fi
    local phrase_seed=$RANDOM rounds=0
    while [ -z "$reason" ] && { [ $((SECONDS - begin)) -lt "$seconds" ] || [ "$rounds" -lt "$least_rounds" ]; }; do
        echo "$((SECONDS - begin)) s: round $((rounds + 1)) of the repeated phrase" >>"$actions"
        RANDOM=$phrase_seed
        for _ in $(seq "$phrase_length"); do
            random_action
            check_program || break
        done
        [ -z "$reason" ] || break
        steer_to_reference || break
        rounds=$((rounds + 1))
        note_peak
        [ -z "$rss" ] || samples+=("$rss")
    done
    # The end: Escape must leave the scene and the program with status 0.
    local final=0
    [ ${#samples[@]} -gt 0 ] && final="${samples[-1]}"
    if kill -0 "$program_pid" 2>/dev/null; then
        note_peak
        [ -z "$rss" ] || final=$rss
        if [ -z "$reason" ]; then
            xdo windowfocus "$window"
            xdo key Escape
            local waited=0
            while kill -0 "$program_pid" 2>/dev/null && [ "$waited" -lt 300 ]; do
                sleep 0.1
                waited=$((waited + 1))
            done
            if kill -0 "$program_pid" 2>/dev/null; then
                reason="hang: still running 30 s after Escape"
            else
                wait "$program_pid"
                local status=$?
                [ "$status" -eq 0 ] || reason="exit status $status after Escape"
            fi
        fi
        kill "$program_pid" 2>/dev/null
    fi
    wait "$program_pid" 2>/dev/null
    program_pid=""
    if [ -z "$reason" ] && grep -q "glGetError() returned" "$log"; then
        reason="OpenGL error: $(grep -m 1 "glGetError() returned" "$log")"
    fi

    # Growth between the first and the last third of the samples.
    local count=${#samples[@]}
    if [ "$count" -ge 3 ]; then
        local third=$((count / 3)) growth
        growth="$(printf '%s\n' "${samples[@]}" | awk -v third="$third" -v count="$count" '
            { v[NR] = $1 }
            END {
                for (i = 1; i <= third; i++) first += v[i]
                for (i = count - third + 1; i <= count; i++) last += v[i]
                first /= third; last /= third
                printf "%s %+.1f %% (%.1f MiB to %.1f MiB, means of the first and last third of %d samples)",
                    (last > first * 1.05 ? "grew" : "ok"), (last / first - 1) * 100, first / 1024, last / 1024, count
            }')"
        if [ "$count" -lt "$judged_samples" ]; then
            memory+=("test $test: resident memory ${growth#* }, not judged (fewer than $judged_samples samples)")
        else
            memory+=("test $test: resident memory ${growth#* }")
            if [ -z "$reason" ] && [ "${growth%% *}" = grew ]; then
                reason="memory: resident size grew ${growth#* }"
            fi
        fi
    fi

    local frames
    frames="$(grep -o "Current framerate: [0-9.]*" "$log" | awk '{ s += $3 } END { printf "%.0f", s }')"
    local verdict=pass
    if [ -n "$reason" ]; then
        verdict=FAIL
        failures+=("test $test: $reason (output $log; actions $actions; repeat: $repeat)")
    fi
    summary+=("$(printf '%-5s %8s %6s %8s %6s %11.1f %11.1f  %s' "$test" "$frames" "$sent" "$resizes" "$drags" \
        "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$(awk -v k="$final" 'BEGIN { print k / 1024 }')" "$verdict")")
}

IFS=, read -r -a chosen <<<"$tests"
for test in "${chosen[@]}"; do
    echo "soak: test $test for $seconds s"
    soak_scene "$test"
done

echo
printf '%-5s %8s %6s %8s %6s %11s %11s  %s\n' test frames keys resizes drags "peak MiB" "final MiB" result
printf '%s\n' "${summary[@]}"
[ ${#memory[@]} -eq 0 ] || printf '%s\n' "${memory[@]}"
if [ ${#failures[@]} -gt 0 ]; then
    printf 'FAIL %s\n' "${failures[@]}"
    exit 1
fi
rm -rf "$work"
echo "soak: all scenes passed (seed $seed)"
