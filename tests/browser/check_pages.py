#!/usr/bin/python3
"""Opens a velmora-bench report page in headless Chromium and checks it
against the run's own JSON: rows, statuses and figures, sorting, the
filter, pictures and links, and the page kind's own sections.

Usage:
  check_pages.py DIR --json RUN.json                 (a sweep's page)
  check_pages.py DIR --json VALIDATION.json [--odd-method M]
  check_pages.py DIR --compare A.json B.json [--slower TEST:NAME]
  any of them with  [--literal TEXT] [--screenshot FILE]
Exit status 0 when every check passes, 1 otherwise (each failure printed).
"""
import argparse
import json
import os
import sys
import tempfile
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

# Generous: llvmpipe runs may share the machine's two cores with a build.
WAIT_SECONDS = 30
# The page prints figures rounded; the JSON holds them in full.
RELATIVE_TOLERANCE = 1e-3
ABSOLUTE_TOLERANCE = 1e-3

# The sweep table's cells and the JSON figure each holds.
SWEEP_FIGURES = {
    "fps": "medianFps",
    "p50": "p50",
    "p95": "p95",
    "p99": "p99",
    "max": "max",
    "low1": "low1Fps",
    "cpu": "cpuMsPerFrame",
    "gpu": "gpuMsPerFrame",
}


# The page's status words and how the JSON's status texts start; an empty
# text means measured.
STATUS_PREFIXES = ("too slow", "timed out", "crashed", "not supported", "not drawn")


def status_word(text):
    for prefix in STATUS_PREFIXES:
        if text.startswith(prefix):
            return prefix
    return "measured" if text == "" else text


class Checks:
    """Collects failures, so that one run reports all of them."""

    def __init__(self):
        self.failures = []

    def expect(self, condition, what):
        if not condition:
            self.failures.append(what)
        return condition


def open_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--user-data-dir=" + profile, "--window-size=1280,900",
                     # The pages are static: any name lookup is a fault, and fails at once.
                     "--host-resolver-rules=MAP * ~NOTFOUND", "--no-proxy-server"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def close_enough(shown, expected):
    return abs(shown - expected) <= max(ABSOLUTE_TOLERANCE, RELATIVE_TOLERANCE * abs(expected))


def number_or_none(text):
    if text is None or text == "":
        return None
    try:
        return float(text)
    except ValueError:
        return None


def load_page(driver, directory):
    index = os.path.join(os.path.abspath(directory), "index.html")
    driver.get("file://" + index)
    WebDriverWait(driver, WAIT_SECONDS).until(
        lambda d: d.execute_script("return document.readyState") == "complete")


def check_loading(driver, directory, checks):
    """No console error, every picture decoded, every link inside DIR and present."""
    for entry in driver.get_log("browser"):
        checks.expect(entry["level"] != "SEVERE", "console error: " + entry["message"])
    broken = driver.execute_script(
        "return [...document.images].filter(i => !(i.complete && i.naturalWidth > 0))"
        ".map(i => i.getAttribute('src'));")
    checks.expect(not broken, "pictures that did not load: %s" % broken)
    root = os.path.realpath(directory)
    links = driver.execute_script(
        "return [...document.querySelectorAll('a[href], img[src], link[href], script[src]')]"
        ".map(e => e.getAttribute('href') || e.getAttribute('src'));")
    for link in links:
        target = urllib.parse.urlsplit(link)
        if link.startswith("#"):
            checks.expect(driver.execute_script(
                "return document.getElementById(arguments[0]) !== null;", link[1:]),
                "link to a missing anchor: " + link)
            continue
        if not checks.expect(target.scheme == "" and target.netloc == "", "link leaving the page's directory: " + link):
            continue
        path = os.path.realpath(os.path.join(root, urllib.parse.unquote(target.path)))
        checks.expect(path.startswith(root + os.sep) and os.path.isfile(path),
                      "link to no file inside the directory: " + link)
    outside = driver.execute_script(
        "return performance.getEntriesByType('resource').map(r => r.name)"
        ".filter(n => !n.startsWith('file://'));")
    checks.expect(not outside, "requests leaving the disk: %s" % outside)


def rows(driver, table):
    return table.find_elements(By.CSS_SELECTOR, "tbody tr.row, tr.row")


def cell_value(row, key):
    cells = row.find_elements(By.CSS_SELECTOR, "td[data-key='%s']" % key)
    return cells[0].get_attribute("data-value") if cells else None


def check_sorting(driver, table, key, checks):
    """Clicking the header orders the rows by the cell's value, up then down."""
    header = table.find_elements(By.CSS_SELECTOR, "th[data-key='%s']" % key)
    if not checks.expect(header, "no %s header to sort by" % key):
        return
    values = [number_or_none(cell_value(r, key)) for r in rows(driver, table)]
    present = sorted(v for v in values if v is not None)
    missing = [None] * (len(values) - len(present))
    for direction, expected in (("ascending", present + missing), ("descending", present[::-1] + missing)):
        header[0].click()
        try:
            WebDriverWait(driver, WAIT_SECONDS).until(
                lambda d: header[0].get_attribute("aria-sort") == direction)
        except TimeoutException:
            checks.expect(False, "%s header's aria-sort is %r, not %s"
                          % (key, header[0].get_attribute("aria-sort"), direction))
            return
        shown = [number_or_none(cell_value(r, key)) for r in rows(driver, table)]
        checks.expect(shown == expected, "rows after sorting by %s %s: %s, not %s"
                      % (key, direction, shown, expected))


def displayed_names(driver, table):
    return [r.get_attribute("data-name") for r in rows(driver, table) if r.is_displayed()]


def check_filter(driver, table, names, checks):
    """Typing a name (in another case) hides the other rows; clearing shows them all."""
    box = driver.find_elements(By.CSS_SELECTOR, "input#filter[type='search']")
    if not checks.expect(box, "no search box #filter"):
        return
    everything = rows(driver, table)
    # Pairs, not a map: two tests may have a combination of the same name.
    texts = [(r.get_attribute("data-name"), r.get_attribute("textContent").lower()) for r in everything]
    # The longest name is contained in the fewest others.
    typed = max(names, key=len)
    kept = sorted(n for n, text in texts if typed.lower() in text)
    checks.expect(len(kept) < len(everything) or len(everything) < 2,
                  "the filter text %r matches every row: nothing to hide" % typed)
    box[0].send_keys(typed.swapcase())
    try:
        WebDriverWait(driver, WAIT_SECONDS).until(lambda d: sorted(displayed_names(d, table)) == kept)
    except TimeoutException:
        checks.expect(False, "rows shown while filtering by %r: %s, not %s"
                      % (typed.swapcase(), sorted(displayed_names(driver, table)), kept))
    box[0].send_keys(Keys.CONTROL + "a", Keys.DELETE)
    try:
        WebDriverWait(driver, WAIT_SECONDS).until(lambda d: len(displayed_names(d, table)) == len(everything))
    except TimeoutException:
        checks.expect(False, "after clearing the filter %d of %d rows are shown"
                      % (len(displayed_names(driver, table)), len(everything)))


def check_sweep(driver, report, checks):
    expected = {(str(c["test"]), c["name"]): c for c in report["combinations"]}
    table_rows = driver.find_elements(By.CSS_SELECTOR, "tr.row.combination")
    shown = {}
    for row in table_rows:
        key = (row.get_attribute("data-test"), row.get_attribute("data-name"))
        checks.expect(key not in shown, "two rows for test %s %s" % key)
        shown[key] = row
    checks.expect(sorted(shown) == sorted(expected), "rows %s, not the run's combinations %s"
                  % (sorted(shown), sorted(expected)))
    for key, row in shown.items():
        combination = expected.get(key)
        if combination is None:
            continue
        status = status_word(combination.get("status", ""))
        checks.expect(row.get_attribute("data-status") == status,
                      "test %s %s: status %r, not %r" % (key + (row.get_attribute("data-status"), status)))
        errors = combination.get("glErrors", 0) + combination.get("debugMessages", 0)
        checks.expect(number_or_none(cell_value(row, "errors")) == errors,
                      "test %s %s: errors %s, not %d" % (key + (cell_value(row, "errors"), errors)))
        if status != "measured":
            continue
        for cell, field in SWEEP_FIGURES.items():
            if combination.get(field) is None or (field == "gpuMsPerFrame" and combination.get("gpuTimeUnavailable")):
                continue
            value = number_or_none(cell_value(row, cell))
            checks.expect(value is not None and close_enough(value, combination[field]),
                          "test %s %s: %s is %s, not %s" % (key + (cell, value, combination[field])))
        checks.expect(row.find_elements(By.CSS_SELECTOR, "td[data-key='frames'] svg.strip"),
                      "test %s %s: no frame-time strip" % key)
        checks.expect(row.find_elements(By.CSS_SELECTOR, "td[data-key='picture'] a > img.thumbnail"),
                      "test %s %s: no thumbnail" % key)
    tests = sorted({str(c["test"]) for c in report["combinations"]})
    for test in tests:
        section = driver.find_elements(By.CSS_SELECTOR, "section.test#test-%s" % test)
        if checks.expect(section, "no section for test %s" % test):
            checks.expect(section[0].find_elements(By.CSS_SELECTOR, "img.contact-sheet"),
                          "test %s: no contact sheet" % test)
    summary = driver.find_elements(By.CSS_SELECTOR, "p#summary")
    checks.expect(summary and summary[0].text.startswith("Summary: "), "no 'Summary: ' line")
    checks.expect(driver.find_elements(By.CSS_SELECTOR, "p#exit-status"), "no exit status")
    first = driver.find_elements(By.CSS_SELECTOR, "table.data.combinations")
    if first:
        check_sorting(driver, first[0], "p99", checks)
        check_filter(driver, first[0], [n for t, n in expected if t == first[0].get_attribute("data-test")]
                     or [n for _, n in expected], checks)


def check_validate(driver, report, odd_method, checks):
    expected = {(str(c["test"]), c["name"]): c["outcome"] for c in report["combinations"]}
    shown = {(r.get_attribute("data-test"), r.get_attribute("data-name")): r.get_attribute("data-outcome")
             for r in driver.find_elements(By.CSS_SELECTOR, "table.data.combinations tr.row.combination")}
    checks.expect(sorted(shown) == sorted(expected), "rows %s, not the validation's combinations %s"
                  % (sorted(shown), sorted(expected)))
    for key, outcome in expected.items():
        if key in shown:
            checks.expect(shown[key] == outcome, "test %s %s: outcome %r, not %r" % (key + (shown[key], outcome)))
    sequences = report.get("keys", {}).get("sequences", [])
    checks.expect(len(driver.find_elements(By.CSS_SELECTOR, "table.data.keys tr.row.key-sequence"))
                  == len(sequences), "not one key-sequence row per sequence (%d)" % len(sequences))
    probes = [p for p in report.get("lightingProbes", [])]
    checks.expect(len(driver.find_elements(By.CSS_SELECTOR, "section#lighting-probes tr.row.probe"))
                  >= len([p for p in probes if p.get("ran")]), "fewer probe rows than probes that ran")
    for probe in driver.find_elements(By.CSS_SELECTOR, "section#lighting-probes tr.row.probe"):
        checks.expect(probe.find_elements(By.CSS_SELECTOR, "span.swatch.expected")
                      and probe.find_elements(By.CSS_SELECTOR, "span.swatch.drawn"),
                      "a probe row without its expected and drawn swatches")
    checks.expect(driver.find_elements(By.CSS_SELECTOR, "section#driver-faults"), "no driver-faults section")
    mismatched = [k for k, o in expected.items() if o == "mismatch"]
    figures = driver.find_elements(By.CSS_SELECTOR, "section#mismatches figure.mismatch")
    # Methods without a majority share one figure: at most one per mismatch, at least one.
    checks.expect(len(figures) <= len(mismatched) and bool(figures) == bool(mismatched),
                  "%d mismatch figures for %d mismatches" % (len(figures), len(mismatched)))
    table = driver.find_elements(By.CSS_SELECTOR, "table.data.combinations")
    if table and expected:
        check_filter(driver, table[0], [n for _, n in expected], checks)
    if odd_method is None:
        return
    if not checks.expect(figures, "no mismatch figure for the planted mismatch"):
        return
    figure = figures[0]
    methods = figure.find_elements(By.CSS_SELECTOR, "img.method-picture[data-method]")
    checks.expect(len(methods) >= 2, "%d method pictures, not 2 or more" % len(methods))
    for picture in methods + figure.find_elements(By.CSS_SELECTOR, "img.difference"):
        checks.expect(driver.execute_script("return arguments[0].complete && arguments[0].naturalWidth > 0;",
                                            picture), "picture not loaded: " + picture.get_attribute("src"))
    checks.expect(figure.find_elements(By.CSS_SELECTOR, "img.difference"), "no difference picture")
    pixels = figure.find_elements(By.CSS_SELECTOR, "span.differing-pixels")
    count = number_or_none(pixels[0].text.replace(",", "").split()[0]) if pixels and pixels[0].text else None
    checks.expect(count is not None and count > 0, "differing pixels %r, not above 0"
                  % (pixels[0].text if pixels else None))
    largest = figure.find_elements(By.CSS_SELECTOR, "span.largest-difference")
    checks.expect(largest and (number_or_none(largest[0].text) or 0) > 0, "largest difference %r, not above 0"
                  % (largest[0].text if largest else None))
    odd = figure.find_elements(By.CSS_SELECTOR, "span.odd-method")
    checks.expect(odd and odd[0].text.strip() == odd_method, "odd method %r, not the planted %r"
                  % (odd[0].text if odd else None, odd_method))


def check_compare(driver, first, second, slower, checks):
    common = sorted({(str(c["test"]), c["name"]) for c in first["combinations"]}
                    & {(str(c["test"]), c["name"]) for c in second["combinations"]})
    forest = driver.find_elements(By.CSS_SELECTOR, "svg#forest g.forest-row")
    shown = [(g.get_attribute("data-test"), g.get_attribute("data-name"), g.get_attribute("data-verdict"))
             for g in forest]
    checks.expect(sorted((t, n) for t, n, _ in shown) == common,
                  "forest rows %s, not the common combinations %s" % (sorted(shown), common))
    called = [s for s in shown if s[2] in ("slower", "faster")]
    # Without a slowed combination named, two runs of anything: the called
    # changes, if any, still come first.
    if slower is None:
        checks.expect(shown[:len(called)] == called, "called changes %s not first in %s" % (called, shown))
    else:
        test, name = slower.split(":", 1)
        checks.expect(shown and shown[0][:2] == (test, name), "first forest row %s, not the slowed %s"
                      % (shown[0] if shown else None, slower))
        checks.expect(shown and shown[0][2] == "slower", "the slowed row's verdict is %r, not 'slower'"
                      % (shown[0][2] if shown else None))
        checks.expect(len(called) == 1, "called changes %s, only the slowed one expected" % called)
    ratios = driver.find_elements(By.CSS_SELECTOR, "table.data.ratios tr.row.ratio")
    checks.expect(len(ratios) == len(common), "%d ratio rows for %d common combinations"
                  % (len(ratios), len(common)))
    checks.expect(sorted(r.get_attribute("data-verdict") for r in ratios) == sorted(s[2] for s in shown),
                  "the ratio table's verdicts differ from the forest's")
    # The list is left out when there is nothing to warn of.
    checks.expect(all(w.get_attribute("class") == "warning"
                      for w in driver.find_elements(By.CSS_SELECTOR, "ul#warnings > li")), "a warning not li.warning")


def check_literal(driver, text, checks):
    """A hostile name shows as text, and none of its markup became elements."""
    body = driver.find_element(By.TAG_NAME, "body").get_attribute("textContent")
    checks.expect(text in body, "the text %r does not appear literally" % text)
    injected = driver.execute_script("return document.querySelectorAll('b').length;")
    checks.expect(injected == 0, "%d <b> elements injected by the name" % injected)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("directory")
    parser.add_argument("--json")
    parser.add_argument("--odd-method")
    parser.add_argument("--compare", nargs=2, metavar=("A", "B"))
    parser.add_argument("--slower", metavar="TEST:NAME")
    parser.add_argument("--literal")
    parser.add_argument("--screenshot")
    arguments = parser.parse_args()
    checks = run_checks(arguments)
    for failure in checks.failures:
        print("FAILED: " + failure)
    print("%s: %d failures" % (arguments.directory, len(checks.failures)))
    return 1 if checks.failures else 0


# What a picture of each kind shows first: the tables below the run's details.
SCREENSHOT_TOP = {"sweep": "section.test", "validate": "section#mismatches figure.mismatch, table.data.combinations",
                  "compare": "svg#forest"}


def take_screenshot(driver, kind, path):
    driver.set_window_size(1280, 900)
    top = driver.find_elements(By.CSS_SELECTOR, SCREENSHOT_TOP.get(kind, "body"))
    if top:
        driver.execute_script("arguments[0].scrollIntoView(); window.scrollBy(0, -16);", top[0])
    driver.save_screenshot(path)
    driver.execute_script("window.scrollTo(0, 0);")


def read_json(path):
    with open(path, encoding="utf-8") as opened:
        return json.load(opened)


def run_checks(arguments, driver=None):
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="velmora-chromium-") as profile:
        own = driver is None
        if own:
            driver = open_browser(profile)
        try:
            load_page(driver, arguments.directory)
            check_loading(driver, arguments.directory, checks)
            kind = driver.find_element(By.TAG_NAME, "body").get_attribute("data-page")
            if arguments.screenshot:
                take_screenshot(driver, kind, arguments.screenshot)
            if kind == "sweep":
                check_sweep(driver, read_json(arguments.json), checks)
            elif kind == "validate":
                check_validate(driver, read_json(arguments.json), arguments.odd_method, checks)
            elif kind == "compare":
                check_compare(driver, read_json(arguments.compare[0]), read_json(arguments.compare[1]),
                              arguments.slower, checks)
            else:
                checks.expect(False, "unknown page kind %r" % kind)
            if arguments.literal:
                check_literal(driver, arguments.literal, checks)
            # Clicks and typing may log errors too.
            for entry in driver.get_log("browser"):
                checks.expect(entry["level"] != "SEVERE", "console error: " + entry["message"])
        finally:
            if own:
                driver.quit()
    return checks


if __name__ == "__main__":
    sys.exit(main())
