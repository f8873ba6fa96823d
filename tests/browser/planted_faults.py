#!/usr/bin/python3
"""Proves each browser check by planting its fault in a copy of a page and
expecting the checker to report it. Works on the hand-written pages of
tests/browser/fixtures and on pages velmora-bench wrote (same arguments as
check_pages.py, after the page kind).

Usage:
  planted_faults.py sweep DIR --json RUN.json [--literal TEXT]
  planted_faults.py validate DIR --json VALIDATION.json --odd-method M
  planted_faults.py compare DIR --compare A.json B.json --slower TEST:NAME
  planted_faults.py fixtures [sweep|validate|compare]   (the hand-written pages)
Prints each fault and the failure it produced; exit status 1 when a fault
went unnoticed (or the unaltered page fails).
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pages  # noqa: E402


def edit(pattern, replacement, count=1):
    """A fault made by rewriting index.html; fails loudly if the pattern is absent."""
    def plant(directory):
        path = os.path.join(directory, "index.html")
        with open(path, encoding="utf-8") as page:
            text = page.read()
        changed, found = re.subn(pattern, replacement, text, count=count, flags=re.S)
        if not found:
            raise RuntimeError("nothing to alter: %r not in the page" % pattern)
        with open(path, "w", encoding="utf-8") as page:
            page.write(changed)
    return plant


def inject(markup):
    return edit(r"</body>", markup.replace("\\", "\\\\") + "</body>")


def remove_picture(css_class):
    """Deletes the file the first picture of that class shows."""
    def plant(directory):
        with open(os.path.join(directory, "index.html"), encoding="utf-8") as page:
            text = page.read()
        tag = re.search(r'<img[^>]*class="[^"]*\b%s\b[^"]*"[^>]*>' % css_class, text)
        if not tag:
            raise RuntimeError("no img.%s in the page" % css_class)
        source = re.search(r'src="([^"]+)"', tag.group(0)).group(1)
        os.remove(os.path.join(directory, source))
    return plant


def scale_first(key, factor):
    def replace(match):
        return match.group(1) + repr(float(match.group(2)) * factor)
    return edit(r'(data-key="%s"[^>]*?data-value=")(-?[0-9.]+(?:e-?[0-9]+)?)' % key, replace)


# Stops events before the page's own listeners see them.
SWALLOW = "<script>document.addEventListener('%s', function (e) { if (e.target.closest('%s')) " \
          "e.stopImmediatePropagation(); }, true);</script>"

COMMON = [
    ("a console error", inject("<script>console.error('planted');</script>"), "console error"),
    ("a request leaving the disk", inject('<img src="http://example.invalid/x.png" alt="">'),
     "leaving"),
    ("a link to a missing file", inject('<a href="missing-picture.png">x</a>'), "link to no file"),
    ("a link out of the directory", inject('<a href="../index.html">x</a>'), "link to no file"),
]
TABLE = [
    ("a header click that sorts nothing", inject(SWALLOW % ("click", "th")), "aria-sort"),
    ("a filter that hides nothing", inject(SWALLOW % ("input", "input")), "while filtering"),
    ("a filter that never shows rows again",
     inject("<script>document.getElementById('filter').addEventListener('input', function () {"
            " if (this.value === '') document.querySelectorAll('tr.row').forEach(function (r) {"
            " r.style.display = 'none'; }); });</script>"), "after clearing"),
]
FAULTS = {
    "sweep": COMMON + TABLE + [
        ("a missing thumbnail", remove_picture("thumbnail"), "did not load"),
        ("a missing contact sheet", remove_picture("contact-sheet"), "did not load"),
        ("a row dropped", edit(r'<tr class="row combination".*?</tr>', ""), "not the run's combinations"),
        ("a status mislabelled", edit(r'data-status="measured"', 'data-status="crashed"'), "status"),
        ("a p99 figure doubled", scale_first("p99", 2.0), ": p99 is"),
        ("a median FPS off by 1 %", scale_first("fps", 1.01), ": fps is"),
        ("sorting numbers as text",
         inject("<script>document.querySelectorAll('th[data-key]').forEach(function (h) {"
                " h.addEventListener('click', function (e) { e.stopImmediatePropagation();"
                " var d = h.getAttribute('aria-sort') === 'ascending' ? 'descending' : 'ascending';"
                " h.setAttribute('aria-sort', d); var b = h.closest('table').tBodies[0];"
                " var k = h.dataset.key; var v = function (r) { var c = r.querySelector("
                "'td[data-key=\"' + k + '\"]'); return c ? c.getAttribute('data-value') : ''; };"
                " Array.from(b.rows).sort(function (x, y) { var o = v(x) < v(y) ? -1 : v(x) > v(y) ? 1 : 0;"
                " return d === 'ascending' ? o : -o; }).forEach(function (r) { b.appendChild(r); });"
                " }, true); });</script>"), "after sorting"),
    ],
    "validate": COMMON + [
        ("an outcome mislabelled", edit(r'data-outcome="(?!mismatch")[^"]*"', 'data-outcome="mismatch"'), "outcome"),
        ("a missing difference picture", remove_picture("difference"), "did not load"),
        ("a missing method picture", remove_picture("method-picture"), "not loaded"),
        ("the odd method misnamed", edit(r'(<span class="odd-method">)([^<]*)', r"\1not-\2"), "odd method"),
        ("no differing pixels", edit(r'(<span class="differing-pixels">)[0-9,]+', r"\g<1>0"), "differing pixels"),
        ("no largest difference", edit(r'(<span class="largest-difference">)[0-9]+', r"\g<1>0"), "largest difference"),
        ("a probe without its drawn swatch", edit(r'class="swatch drawn"', 'class="swatch"'), "swatches"),
        ("a key-sequence row dropped", edit(r'<tr class="row key-sequence".*?</tr>', ""), "key-sequence"),
        ("a filter that hides nothing", inject(SWALLOW % ("input", "input")), "while filtering"),
    ],
    "compare": COMMON + [
        ("the called change mislabelled", edit(r'data-verdict="slower"', 'data-verdict="faster"'), "verdict"),
        ("the called change not first",
         edit(r'(<g class="forest-row"[^>]*>.*?</g>)(.*?)(</svg>)', r"\2\1\3"), "first forest row"),
        ("a forest row dropped", edit(r'<g class="forest-row"[^>]*>.*?</g>', "", count=0), "forest rows"),
        ("a ratio row dropped", edit(r'<tr class="row ratio".*?</tr>', ""), "ratio rows"),
    ],
}
LITERAL = [
    ("a name left unescaped", edit(r"&lt;b&gt;", "<b>", count=0), "does not appear literally"),
]


def prove(kind, arguments, driver):
    """Runs the unaltered page, then each fault on a fresh copy; returns the unnoticed ones."""
    unnoticed = []
    unplanted = []
    unaltered_wait = check_pages.WAIT_SECONDS
    clean = check_pages.run_checks(arguments, driver)
    print("unaltered %s page: %s" % (kind, "; ".join(clean.failures) or "passes"))
    if clean.failures:
        unnoticed.append("the unaltered page")
    faults = FAULTS[kind] + (LITERAL if arguments.literal else [])
    for name, plant, expected in faults:
        with tempfile.TemporaryDirectory(prefix="velmora-fault-") as copy:
            page = os.path.join(copy, "page")
            shutil.copytree(arguments.directory, page)
            try:
                plant(page)
            except RuntimeError as absent:
                # The page holds nothing this fault alters (no key sequences, say).
                print("%-40s -> cannot be planted here: %s" % (name, absent))
                unplanted.append(name)
                continue
            planted = argparse.Namespace(**{**vars(arguments), "directory": page, "screenshot": None})
            # Each copy is a new path: the browser's cache never serves the unaltered page.
            # A planted fault often means waiting out the limit: a shorter one, as the
            # unaltered page above has shown the page reacts well within it.
            check_pages.WAIT_SECONDS = 2
            try:
                failures = check_pages.run_checks(planted, driver).failures
            finally:
                check_pages.WAIT_SECONDS = unaltered_wait
            noticed = [f for f in failures if expected in f]
            print("%-40s -> %s" % (name, noticed[0][:150] if noticed else "UNNOTICED (%s)" % failures))
            if not noticed:
                unnoticed.append(name)
    if unplanted and arguments.directory.startswith(FIXTURES):
        unnoticed += unplanted
    return unnoticed


FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")


def fixture_arguments(kind):
    root = os.path.join(FIXTURES, kind)
    common = dict(directory=root, json=None, odd_method=None, compare=None, slower=None, literal=None,
                  screenshot=None)
    if kind == "sweep":
        common.update(json=os.path.join(root, "run.json"), literal='<b>x&"y.ply')
    elif kind == "validate":
        common.update(json=os.path.join(root, "validation.json"), odd_method="list")
    else:
        common.update(compare=[os.path.join(root, "a.json"), os.path.join(root, "b.json")],
                      slower="1:DISPLAY LIST PHONG")
    return argparse.Namespace(**common)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kind", choices=["sweep", "validate", "compare", "fixtures"])
    parser.add_argument("directory", nargs="?")
    parser.add_argument("--json")
    parser.add_argument("--odd-method")
    parser.add_argument("--compare", nargs=2)
    parser.add_argument("--slower")
    parser.add_argument("--literal")
    arguments = parser.parse_args()
    arguments.screenshot = None
    if arguments.kind == "fixtures":
        kinds = [arguments.directory] if arguments.directory else ["sweep", "validate", "compare"]
        runs = [(k, fixture_arguments(k)) for k in kinds]
    else:
        runs = [(arguments.kind, arguments)]
    unnoticed = []
    with tempfile.TemporaryDirectory(prefix="velmora-chromium-") as profile:
        driver = check_pages.open_browser(profile)
        try:
            for kind, run in runs:
                unnoticed += prove(kind, run, driver)
        finally:
            driver.quit()
    if unnoticed:
        print("UNNOTICED: " + ", ".join(unnoticed))
    return 1 if unnoticed else 0


if __name__ == "__main__":
    sys.exit(main())
