#!/usr/bin/env bash
# Plants faults of our own, one at a time, in a clean copy of the tree and
# says which of them the validation (or the test named for the fault)
# catches: a check that lets a plausible fault pass is a check to improve.
# A developer tool, not a stage of ./test.sh: every fault costs a rebuild
# and a run of its check.
#
# Usage: tools/mutation-check.sh [--only NAME] [--list] [--tests-of-fault]
#                                [--platform xvfb|egl|x11] [--work DIR]
#   --only NAME       plant only this fault (may be given more than once)
#   --list            print the fault list and stop
#   --tests-of-fault  limit the validation to the fault's own --test list
#                     (faster; the default is the whole small validation)
#   --platform NAME   where velmora-bench draws (default xvfb: a private
#                     Xvfb, which has the accumulation buffer motion blur
#                     needs; egl has none)
#   --work DIR        keep the copy and its build in DIR and reuse them on
#                     the next run (default: a temporary directory,
#                     removed at the end)
# Exit status 0 when every fault planted was caught, 1 when one was missed
# (or did not build), 2 when the list or the unplanted baseline is wrong.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# ---------------------------------------------------------------------------
# The fault list. `fault NAME FILE TESTS CHECK [EXPECT]` starts a fault,
# each `edit OLD NEW` after it replaces text in FILE that must occur
# exactly once (so the list fails loudly when the code moves).
#   TESTS   the scenes the fault shows in (velmora-bench --test), used by
#           --tests-of-fault
#   CHECK   validate   the small validation
#           reference  the small validation with --reference softpipe
#           ctest:NAME the ctest test NAME (its executable is the part
#                      before the first dot)
#   EXPECT  text the check's output, and each of its MISMATCH lines, must
#           hold for a catch to count: for a fault of one method, the
#           findings must name that method as the odd one out
fault_names=()
declare -A fault_file fault_tests fault_check fault_expect fault_edits
edit_old=()
edit_new=()
fault() {
    fault_names+=("$1")
    fault_file[$1]="$2"
    fault_tests[$1]="$3"
    fault_check[$1]="$4"
    fault_expect[$1]="${5:-}"
    fault_edits[$1]=""
}
edit() {
    local name="${fault_names[-1]}"
    fault_edits[$name]+="${#edit_old[@]} "
    edit_old+=("$1")
    edit_new+=("$2")
}

# Display lists: the colour change of `c` is not seen by the list's content,
# so the list of white shapes is replayed.
fault dl-stale-after-c src/scenes/SuperQuadricsTests.cpp 2 validate \
    'USE_DISPLAY_LISTS differs from the other'
edit 'content.colours = !colourPass ? 0 : settings.useColoredObjects ? 2 : 1;' \
     'content.colours = !colourPass ? 0 : 1;'

# Buffer objects: the normal buffer outlives the release before a rebuild
# and is not uploaded again, so `z` draws new positions with old normals.
fault vbo-stale-normals-after-z src/scenes/GeometryCache.cpp 2 validate \
    'USE_VBOS differs from the other'
edit '        glGenBuffers(1, upload.name);' \
     '        if (upload.name == &normalBuffer && normalBuffer != 0)
            continue;
        glGenBuffers(1, upload.name);'
edit 'for (GLuint* name : {&colorBuffer, &texCoordBuffer, &normalBuffer, &positionBuffer}) {' \
     'for (GLuint* name : {&colorBuffer, &texCoordBuffer, &positionBuffer}) {'

# Vertex arrays: every run of one glDrawArrays one corner short.
fault va-one-vertex-short src/scenes/GeometryCache.cpp 2,3 validate \
    'USE_VERTEX_ARRAYS differs from the other'
edit 'glDrawArrays(run.mode, run.first, run.count);' \
     'glDrawArrays(run.mode, run.first, positions.buffer == 0 ? run.count - 1 : run.count);'

# Immediate mode by value, doubles (test 2): s and t swapped.
fault immediate-swapped-st src/scenes/GeometryCache.cpp 2 validate \
    'USE_NO_CACHING_METHOD_1 differs from the other'
edit 'glMultiTexCoord2d(GL_TEXTURE0, t[0], t[1]);' \
     'glMultiTexCoord2d(GL_TEXTURE0, t[1], t[0]);'

# Buffer objects: colours read with the stride of three components.
fault vbo-colour-stride src/scenes/GeometryCache.cpp 3 validate \
    'USE_VBOS differs from the other'
edit 'glColorPointer(4, type, 0, array.data);' \
     'glColorPointer(4, type, array.buffer != 0 ? static_cast<GLsizei>(3 * typeSize(type)) : 0, array.data);'

# The cube: glDrawElements stops six indices short (one face dropped).
fault cube-elements-one-face-short src/scenes/VBOTests.cpp 1 validate
edit 'glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, bufferOffset(0));' \
     'glDrawElements(GL_TRIANGLES, 30, GL_UNSIGNED_BYTE, bufferOffset(0));'

# The cube: glDrawRangeElements starts at the wrong face (bottom and front
# instead of top and bottom). The validation judges this path against the
# two faces it is meant to draw, drawn by the validation itself.
fault cube-range-wrong-face src/scenes/VBOTests.cpp 1 validate
edit 'glDrawRangeElements(GL_TRIANGLES, 0, 12, 12, GL_UNSIGNED_BYTE, bufferOffset(0));' \
     'glDrawRangeElements(GL_TRIANGLES, 0, 12, 12, GL_UNSIGNED_BYTE, bufferOffset(6));'

# Buffer objects, test 3: a polygon run drawn as one glDrawArrays, which
# joins every face's corners into one polygon.
fault vbo-polygon-run-one-draw src/scenes/GeometryCache.cpp 3 validate \
    'USE_VBOS differs from the other'
edit 'if (run.polygonSize > 0) {' \
     'if (run.polygonSize > 0 && positions.buffer == 0) {'

# Vertex arrays, test 3: quads drawn as triangle strips.
fault va-quads-as-strip src/scenes/GeometryCache.cpp 3 validate \
    'USE_VERTEX_ARRAYS differs from the other'
edit 'drawPolygons(run, firsts, counts);' \
     'drawPolygons(positions.buffer == 0 && run.polygonSize == 4
                                 ? DrawRun{GL_TRIANGLE_STRIP, run.first, run.count, run.attributes, run.polygonSize}
                                 : run,
                             firsts, counts);'

# Vertex arrays, test 3 with tessellation: a polygon's patch one corner
# short.
fault va-patch-corner-short src/scenes/GeometryCache.cpp 3 validate \
    'USE_VERTEX_ARRAYS differs from the other'
edit 'glDrawArrays(run.mode, run.first, run.count);' \
     'if (run.mode == GL_PATCHES && positions.buffer == 0) {
                    GLint patchCorners = 3;
                    glGetIntegerv(GL_PATCH_VERTICES, &patchCorners);
                    glPatchParameteri(GL_PATCH_VERTICES, patchCorners > 3 ? patchCorners - 1 : patchCorners);
                }
                glDrawArrays(run.mode, run.first, run.count);'

# The cache's content comparison ignores the tessellation switch: the scenes
# rebuild on that key anyway, so only the cache's own test sees it.
fault cache-ignores-tessellation src/scenes/GeometryCache.cpp 2,3 ctest:GeometryCacheGLTest.native
edit 'return a.colours == b.colours && a.tessellated == b.tessellated && a.geometryStage == b.geometryStage' \
     'return a.colours == b.colours && a.geometryStage == b.geometryStage'

# Display lists: under motion blur the list is replayed without the content
# check. In test 2, where `c` changes the list's colours without a rebuild;
# in test 3, where only a lighting key with a geometry stage chosen does.
fault dl-stale-under-motion-blur-test2 src/scenes/SuperQuadricsTests.cpp 2 validate \
    'USE_DISPLAY_LISTS differs from the other'
edit 'drawCachedGeometry(cache, settings, *driverInfo, *this, outlinePass ? ListPass::Outline : ListPass::Normal);' \
     'const ListPass pass = outlinePass ? ListPass::Outline : ListPass::Normal;
    if (settings.rebuildGeometry)
        rebuildCachedGeometry(cache, settings, *driverInfo, *this, pass);
    if (useMotionBlurForScene && !outlinePass && settings.currentVBOTest == USE_DISPLAY_LISTS
        && cache.hasList(ListPass::Normal))
        glCallList(cache.displayList);
    else
        drawCachedGeometry(cache, settings, *driverInfo, *this, pass);'
fault dl-stale-under-motion-blur-test3 src/scenes/ModelLoaderTests.cpp 3 validate \
    'USE_DISPLAY_LISTS differs from the other'
edit 'drawCachedGeometry(cache, settings, *driverInfo, *this, outlinePass ? ListPass::Outline : ListPass::Normal);' \
     'const ListPass pass = outlinePass ? ListPass::Outline : ListPass::Normal;
    if (settings.rebuildGeometry)
        rebuildCachedGeometry(cache, settings, *driverInfo, *this, pass);
    if (useMotionBlurForScene && !outlinePass && settings.currentVBOTest == USE_DISPLAY_LISTS
        && cache.hasList(ListPass::Normal))
        glCallList(cache.displayList);
    else
        drawCachedGeometry(cache, settings, *driverInfo, *this, pass);'

# Buffer objects, test 3: the outline pass after a geometry stage draws
# nothing.
fault vbo-no-outline-after-geometry-stage src/scenes/GeometryCache.cpp 3 reference
edit 'if (hasBuffers())' \
     'if (hasBuffers() && !(request.pass == ListPass::Outline && request.content.geometryStage))'

# GLSL: the Phong highlight mirrored (every method alike).
fault phong-specular-sign src/shaders/glsl/SurfaceLightingModels_SurfaceLightingModels.fragmentShader.glsl 2,3 validate
edit 'return pow(max(dot(reflect(-l, n), v), 0.0), shininess);' \
     'return pow(max(dot(reflect(l, n), v), 0.0), shininess);'

# The high-quality outline's edges are not drawn, by the driver under test
# only: a driver that loses them. The reference's child runs this program
# too (with GALLIUM_DRIVER set), so a fault of ours under every driver would
# draw the same picture on both sides; this one stands for a driver's.
fault hq-outline-missing src/scenes/OutlinePass.cpp 2,3 reference
edit '#include "app/TestInterface.h"' \
     '#include "app/TestInterface.h"
#include <cstdlib>'
edit '    draw(true);' \
     '    if (!settings.useHighQualityOutline || std::getenv("GALLIUM_DRIVER") != nullptr)
        draw(true);'

# Immediate mode by value only: the last triangle of every triangle run
# dropped; the findings must name that method as the odd one out.
fault method1-dropped-triangle src/scenes/GeometryCache.cpp 2,3 validate \
    'USE_NO_CACHING_METHOD_1 differs from the other'
edit 'for (GLint corner = start; corner < start + primitiveSize; ++corner) {' \
     'for (GLint corner = start; corner < start + primitiveSize - (byPointer || run.polygonSize > 0 ? 0 : 3);
                     ++corner) {'

# ---------------------------------------------------------------------------
only=()
list=0
tests_of_fault=0
platform=xvfb
work=""
while [ $# -gt 0 ]; do
    case "$1" in
    --only) only+=("${2:?--only needs a fault name}"); shift 2 ;;
    --list) list=1; shift ;;
    --tests-of-fault) tests_of_fault=1; shift ;;
    --platform) platform="${2:?--platform needs a name}"; shift 2 ;;
    --work) work="${2:?--work needs a directory}"; shift 2 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "mutation-check: unknown option '$1' (see --help)" >&2; exit 2 ;;
    esac
done

count_text() { # FILE TEXT -> occurrences
    TEXT="$2" python3 -c 'import os, sys; print(open(sys.argv[1], encoding="utf-8").read().count(os.environ["TEXT"]))' "$1"
}

# The list, with whether each fault still finds its text in the working
# tree.
if [ "$list" -eq 1 ]; then
    printf '%-38s %-8s %-34s %-6s %s\n' fault tests check text file
    listed=0
    for name in "${fault_names[@]}"; do
        state=ok
        for i in ${fault_edits[$name]}; do
            n="$(count_text "$root/${fault_file[$name]}" "${edit_old[$i]}")"
            [ "$n" = 1 ] || { state="${n}x"; listed=2; }
        done
        printf '%-38s %-8s %-34s %-6s %s\n' "$name" "${fault_tests[$name]}" "${fault_check[$name]}" "$state" \
            "${fault_file[$name]}"
    done
    exit "$listed"
fi

selected=()
if [ ${#only[@]} -eq 0 ]; then
    selected=("${fault_names[@]}")
else
    for name in "${only[@]}"; do
        [ -n "${fault_file[$name]+set}" ] || { echo "mutation-check: no fault named '$name' (see --list)" >&2; exit 2; }
        selected+=("$name")
    done
fi

# The clean copy: HEAD's tree. A kept work directory is brought up to date
# file by file, so that ninja rebuilds only what changed.
if [ -z "$work" ]; then
    work="$(mktemp -d /tmp/velmora-mutants-XXXXXX)"
    trap 'rm -rf "$work"' EXIT
fi
mkdir -p "$work/tree" "$work/logs"
work="$(cd "$work" && pwd)"
tree="$work/tree"
stage="$(mktemp -d "$work/stage-XXXXXX")"
git -C "$root" archive HEAD | tar -x -C "$stage"
python3 - "$stage" "$tree" <<'EOF'
import filecmp, os, shutil, sys
stage, tree = sys.argv[1], sys.argv[2]
for folder, _, files in os.walk(stage):
    for name in files:
        source = os.path.join(folder, name)
        target = os.path.join(tree, os.path.relpath(source, stage))
        if not os.path.exists(target) or not filecmp.cmp(source, target, shallow=False):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy2(source, target)
EOF
rm -rf "$stage"
echo "mutation-check: the copy of $(git -C "$root" rev-parse --short HEAD) is in $tree" >&2

# Every edit of the selected faults must find its text exactly once, before
# anything is built.
broken=0
for name in "${selected[@]}"; do
    for i in ${fault_edits[$name]}; do
        n="$(count_text "$tree/${fault_file[$name]}" "${edit_old[$i]}")"
        if [ "$n" != 1 ]; then
            echo "mutation-check: fault $name: the text to replace occurs $n times in ${fault_file[$name]}:" >&2
            printf '  %s\n' "${edit_old[$i]}" >&2
            broken=1
        fi
    done
done
[ "$broken" -eq 0 ] || exit 2

# Release build of what the checks need: velmora-bench and its run
# directory, and the executables of the ctest checks.
build="$tree/build"
targets=(velmora-bench velmora_default_assets)
for name in "${selected[@]}"; do
    case "${fault_check[$name]}" in ctest:*) targets+=("${fault_check[$name]#ctest:}") ;; esac
done
mapfile -t targets < <(printf '%s\n' "${targets[@]%%.*}" | sort -u)
build_targets() {
    nice -n 10 cmake --build "$build" -j 2 --target "${targets[@]}"
}
start=$SECONDS
nice -n 10 cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_BENCHMARKS=OFF \
    >"$work/logs/configure.txt" 2>&1 || { cat "$work/logs/configure.txt" >&2; exit 2; }
build_targets >"$work/logs/build.txt" 2>&1 || { tail -30 "$work/logs/build.txt" >&2; exit 2; }
echo "mutation-check: built in $((SECONDS - start)) s" >&2

# Runs a check; its output goes to LOG; the status is the check's.
run_check() { # CHECK TESTS LOG
    local check="$1" tests="$2" log="$3"
    local options=(--validate --lod --tessellation-level 1 --slices 8 --model primitives.obj --size 128x128 --seed 1
                   --platform "$platform" --output-dir "$work/images")
    [ "$tests_of_fault" -eq 1 ] && options+=(--test "$tests")
    case "$check" in
    validate) (cd "$build/run" && nice -n 10 "$build/src/velmora-bench" "${options[@]}") >"$log" 2>&1 ;;
    reference) (cd "$build/run" && nice -n 10 "$build/src/velmora-bench" "${options[@]}" --reference softpipe) >"$log" 2>&1 ;;
    ctest:*)
        # EGL: the GL tests need no X server.
        (cd "$build" && env -u DISPLAY nice -n 10 ctest -R "^${check#ctest:}\$" --output-on-failure) >"$log" 2>&1 ;;
    *) echo "unknown check $check" >"$log"; return 2 ;;
    esac
}

# The baseline: every check the selected faults use must pass unplanted,
# or a failing check would count as a catch.
declare -A baseline_done
for name in "${selected[@]}"; do
    check="${fault_check[$name]}"
    tests="${fault_tests[$name]}"
    key="$check"
    [ "$tests_of_fault" -eq 1 ] && key="$check $tests"
    [ -n "${baseline_done[$key]+set}" ] && continue
    baseline_done[$key]=1
    log="$work/logs/baseline-${key//[^A-Za-z0-9._-]/_}.txt"
    start=$SECONDS
    echo "mutation-check: baseline: $key" >&2
    if ! run_check "$check" "$tests" "$log"; then
        echo "mutation-check: the check '$key' fails without any fault ($log); nothing to measure:" >&2
        tail -20 "$log" >&2
        exit 2
    fi
    echo "mutation-check: baseline $key passed in $((SECONDS - start)) s" >&2
done

# Each fault: plant, rebuild, check, revert. The reverted file is written
# anew (a fresh time stamp), so the next build compiles it again.
results=()
all_caught=1
plant() { # FILE OLD NEW
    OLD="$2" NEW="$3" python3 -c '
import os, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
if text.count(os.environ["OLD"]) != 1:
    sys.exit("the text to replace does not occur exactly once in " + path)
open(path, "w", encoding="utf-8").write(text.replace(os.environ["OLD"], os.environ["NEW"]))' "$1"
}
for name in "${selected[@]}"; do
    file="$tree/${fault_file[$name]}"
    log="$work/logs/$name.txt"
    start=$SECONDS
    cp "$file" "$work/original"
    for i in ${fault_edits[$name]}; do
        plant "$file" "${edit_old[$i]}" "${edit_new[$i]}"
    done
    echo "mutation-check: $name planted in ${fault_file[$name]}, checking with ${fault_check[$name]}" >&2
    if ! build_targets >"$work/logs/$name.build.txt" 2>&1; then
        verdict="did not build"
    elif run_check "${fault_check[$name]}" "${fault_tests[$name]}" "$log"; then
        verdict="missed"
    elif [ -n "${fault_expect[$name]}" ] && { ! grep -qF -- "${fault_expect[$name]}" "$log" ||
        grep '^MISMATCH' "$log" | grep -qvF -- "${fault_expect[$name]}"; }; then
        # Every mismatch must blame the planted method, not only one.
        verdict="missed (not named: ${fault_expect[$name]})"
    else
        verdict="caught"
    fi
    cp "$work/original" "$file"
    [ "$verdict" = caught ] || all_caught=0
    seconds=$((SECONDS - start))
    echo "mutation-check: $name: $verdict ($seconds s, $log)" >&2
    results+=("$name"$'\t'"${fault_file[$name]}"$'\t'"${fault_check[$name]}"$'\t'"$verdict"$'\t'"$seconds")
done
# Leaves the copy's build as HEAD built it.
build_targets >"$work/logs/build.txt" 2>&1 || true

echo
printf '%s\n' "fault"$'\t'"file"$'\t'"check"$'\t'"result"$'\t'"seconds" "${results[@]}" | column -t -s $'\t'
echo "$(grep -c $'\tcaught\t' < <(printf '%s\n' "${results[@]}")) of ${#results[@]} caught"
[ "$all_caught" -eq 1 ]
