#!/usr/bin/python3
"""Makes report pages with the real velmora-bench on EGL (no X display) and
checks them in headless Chromium with check_pages.py.

Usage:
  pages_test.py KIND BENCH RUN_DIRECTORY [--keep DIR]
    KIND: sweep, validate, mismatch, compare, escape
  pages_test.py --screenshots DIR BENCH RUN_DIRECTORY
    (one picture of each page kind: report-sweep.png, report-validate.png,
     report-compare.png; the ctest tests never write them)
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages  # noqa: E402

# Small runs: a few combinations of one test on a small window.
SWEEP = ["--test", "2", "--filter", "USE_VBOS / PHONG", "--frames", "5", "--repeats", "2", "--size", "256x256"]
# Test 1 validates its key sequences too.
VALIDATE = ["--validate", "--test", "1", "--size", "128x128"]
# A change is called only from 5 repeats on.
COMPARED = ["--test", "2", "--filter", "/ PHONG / NO_USE", "--frames", "5", "--repeats", "5", "--size", "128x128"]
SLOWED = "USE_VBOS / PHONG / NO_USE / LOD off"
# The validation child alters this combination's frame: its method is the odd one out.
PLANTED = "USE_DISPLAY_LISTS / PHONG / NO_USE"
PLANTED_METHOD = "USE_DISPLAY_LISTS"
HOSTILE_MODEL = '<b>x&"y.ply'


def bench(binary, directory, arguments, environment=None):
    """Runs velmora-bench on EGL from DIRECTORY; its stdout and stderr on failure."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.update(environment or {})
    command = [binary, "--platform", "egl"] + arguments
    done = subprocess.run(command, cwd=directory, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          universal_newlines=True)
    if done.returncode not in (0, 1):
        raise SystemExit("%s exited with %d:\n%s" % (command, done.returncode, done.stdout[-3000:]))
    return done.stdout


def check(directory, screenshot=None, **options):
    arguments = dict(directory=directory, json=None, odd_method=None, compare=None, slower=None, literal=None,
                     screenshot=screenshot)
    arguments.update(options)
    checks = check_pages.run_checks(argparse.Namespace(**arguments))
    for failure in checks.failures:
        print("FAILED: " + failure)
    print("%s: %d failures" % (directory, len(checks.failures)))
    return checks.failures


def sweep(binary, run, work, screenshot=None):
    bench(binary, run, SWEEP + ["--html", work + "/sweep", "--json", work + "/sweep.json"])
    return check(work + "/sweep", screenshot, json=work + "/sweep.json")


def validate(binary, run, work, screenshot=None):
    bench(binary, run, VALIDATE + ["--html", work + "/validate", "--json", work + "/validate.json"])
    return check(work + "/validate", screenshot, json=work + "/validate.json")


def mismatch(binary, run, work, screenshot=None):
    bench(binary, run, ["--validate", "--test", "2", "--filter", "/ PHONG / NO_USE", "--size", "64x64",
                        "--html", work + "/mismatch", "--json", work + "/mismatch.json"],
          {"VELMORA_BENCH_FAULT": "alter:" + PLANTED})
    with open(work + "/mismatch.json", encoding="utf-8") as report:
        outcomes = [c["outcome"] for c in json.load(report)["combinations"]]
    if "mismatch" not in outcomes:
        return ["the planted fault made no mismatch: outcomes %s" % outcomes]
    return check(work + "/mismatch", screenshot, json=work + "/mismatch.json", odd_method=PLANTED_METHOD)


def slowed_copy(source, target, name):
    """The run again with one combination three times slower: its frame times and figures."""
    with open(source, encoding="utf-8") as opened:
        report = json.load(opened)
    found = [c for c in report["combinations"] if c["name"] == name]
    if not found:
        raise SystemExit("no combination %r in %s" % (name, source))
    for combination in found:
        combination["repeatFrameMilliseconds"] = [[3 * t for t in repeat]
                                                  for repeat in combination["repeatFrameMilliseconds"]]
        for field in ("p5", "p50", "p95", "p99", "p999", "max", "wallMsPerFrame", "cpuMsPerFrame",
                      "gpuMsPerFrame"):
            if isinstance(combination.get(field), (int, float)):
                combination[field] *= 3
        for field in ("medianFps", "low1Fps", "low01Fps", "repeatMedianFps", "repeatMinFps", "repeatMaxFps"):
            if isinstance(combination.get(field), (int, float)):
                combination[field] /= 3
    with open(target, "w", encoding="utf-8") as written:
        json.dump(report, written, indent=2)
    return str(found[0]["test"])


def compare(binary, run, work, screenshot=None):
    first, second = work + "/a.json", work + "/b.json"
    bench(binary, run, COMPARED + ["--json", first])
    test = slowed_copy(first, second, SLOWED)
    bench(binary, run, ["--compare", first, second, "--html", work + "/compare"])
    return check(work + "/compare", screenshot, compare=[first, second], slower=test + ":" + SLOWED)


def escape(binary, run, work, screenshot=None):
    """A model file with markup in its name: the page shows it as text."""
    hostile_run = work + "/run"
    os.makedirs(hostile_run + "/Models")
    os.symlink(os.path.join(run, "Textures"), hostile_run + "/Textures")
    shutil.copy(os.path.join(run, "Models", "colored_sphere.ply"), hostile_run + "/Models/" + HOSTILE_MODEL)
    bench(binary, hostile_run, ["--test", "3", "--model", HOSTILE_MODEL, "--filter", "/ PHONG / NO_USE",
                                "--frames", "3", "--repeats", "1", "--size", "64x64",
                                "--html", work + "/escape", "--json", work + "/escape.json"])
    return check(work + "/escape", screenshot, json=work + "/escape.json", literal=HOSTILE_MODEL)


KINDS = {"sweep": sweep, "validate": validate, "mismatch": mismatch, "compare": compare, "escape": escape}
SCREENSHOTS = {"sweep": "report-sweep.png", "mismatch": "report-validate.png", "compare": "report-compare.png"}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kind", nargs="?", choices=sorted(KINDS))
    parser.add_argument("bench")
    parser.add_argument("run_directory")
    parser.add_argument("--screenshots", metavar="DIR")
    parser.add_argument("--keep", metavar="DIR", help="make the pages in DIR (made empty) and leave them there")
    arguments = parser.parse_args()
    if (arguments.kind is None) == (arguments.screenshots is None):
        parser.error("name one KIND or --screenshots DIR")
    binary, run = os.path.abspath(arguments.bench), os.path.abspath(arguments.run_directory)
    failures = []
    with tempfile.TemporaryDirectory(prefix="velmora-pages-") as work:
        if arguments.keep:
            shutil.rmtree(arguments.keep, ignore_errors=True)
            os.makedirs(arguments.keep)
            work = os.path.abspath(arguments.keep)
        if arguments.kind:
            failures = KINDS[arguments.kind](binary, run, work)
        else:
            os.makedirs(arguments.screenshots, exist_ok=True)
            for kind, picture in SCREENSHOTS.items():
                failures += KINDS[kind](binary, run, work, os.path.join(arguments.screenshots, picture))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
