#!/usr/bin/env bash
# Installs the Debian packages a build, a run, the tests or the Debian
# package need, when any is missing.
# Usage: tools/ensure-packages.sh build|run|test|bench|package|memcheck...
set -euo pipefail

build_packages="cmake ninja-build g++ pkg-config freeglut3-dev libglew-dev libglu1-mesa-dev
    libdevil-dev libtiff-dev libassimp-dev libboost-thread-dev zlib1g-dev libx11-dev libgl1-mesa-dri
    nlohmann-json3-dev libstb-dev libfreetype-dev xfonts-base"
# EGL: the bench and the GL tests draw with no window system.
build_packages="$build_packages libegl-dev libegl-mesa0"
run_packages="xvfb xauth x11-utils gnuplot-nox xfonts-base"
test_packages="xvfb xauth xdotool imagemagick x11-utils libgtest-dev libgmock-dev apitrace
    python3 gnuplot-nox clang libclang-rt-14-dev lld xfonts-base"
# The report pages checked in a headless browser (tests/browser); the
# selenium module is Debian's, so the checks run /usr/bin/python3.
test_packages="$test_packages chromium chromium-driver python3-selenium"
# `cpack -G DEB`: dpkg-shlibdeps works out the package's Depends line, and
# CPack asks file which installed files are programs. The tests build the
# package too.
package_packages="dpkg-dev file"
test_packages="$test_packages $package_packages"
# GNU time for the peak memory of whole processes (bench/model_import_runs.sh).
bench_packages="time"
# tools/memcheck.sh.
memcheck_packages="valgrind xvfb xauth"

wanted=""
for need in "$@"; do
    case "$need" in
        build) wanted="$wanted $build_packages" ;;
        run) wanted="$wanted $run_packages" ;;
        test) wanted="$wanted $test_packages" ;;
        bench) wanted="$wanted $bench_packages" ;;
        package) wanted="$wanted $package_packages" ;;
        memcheck) wanted="$wanted $memcheck_packages" ;;
        *) echo "ensure-packages: unknown set '$need'" >&2; exit 2 ;;
    esac
done

missing=""
for package in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing:$missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends $missing >&2
else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi
