/*
 * Builds the sweep report page from a SweepPage: the run's description, the partial note and the
 * summary, one section per test, then a table of where the time goes. sweepPageHtml collects the
 * tests in the order they first appear in report.combinations, and testSection passes over every
 * combination again for each test, keeping that test's rows. combinationCells fills the cells in
 * the order of combinationColumns. Screenshots are looked up by test and name, contact sheets by
 * test, and each is linked only when present. sweepStatusWord gives the word used in classes,
 * attributes and the status column.
 */
#include "pages/SweepPage.h"

#include "pages/HtmlText.h"
#include "pages/PageParts.h"
#include "measure/TextTable.h"

#include <algorithm>
#include <vector>

namespace {

// Status prefix to word, first match wins; empty is measured.
const std::pair<const char*, const char*> statusWords[] = {
    {"too slow", "too slow"},         {"timed out", "timed out"}, {"not supported", "not supported"},
    {"not drawn", "not drawn"},       {"crashed", "crashed"},
};

// Thirteen columns; combinationCells pushes one cell per key in this same order on both its
// measured and unmeasured paths, so each cell sits under its heading.
const std::vector<PageColumn> combinationColumns = {
    {"name", "combination"}, {"status", "status"},     {"fps", "median FPS"},  {"p50", "p50 ms"},
    {"p95", "p95 ms"},       {"p99", "p99 ms"},        {"max", "max ms"},      {"low1", "1% low FPS"},
    {"cpu", "CPU ms/frame"}, {"gpu", "GPU ms/frame"}, {"errors", "errors"},   {"frames", "frame times"},
    {"picture", "picture"},
};

bool measured(const CombinationResult& result)
{
    // A combination with a status, or with no repeats, shows no figures and no frame strip.
    return result.status.empty() && !result.repeatFrameMilliseconds.empty();
}

std::vector<double> everyFrame(const CombinationResult& result)
{
    // Repeats are joined end to end, so a strip shows every repeat's frames in order and the scale
    // covers all of them.
    std::vector<double> frames;
    for (const std::vector<double>& repeat : result.repeatFrameMilliseconds)
        frames.insert(frames.end(), repeat.begin(), repeat.end());
    return frames;
}

std::string dashed(std::string word)
{
    // Status words become class names this way: too slow gives status-too-slow, as the shared
    // style expects.
    std::replace(word.begin(), word.end(), ' ', '-');
    return word;
}

PageCell emptyCell(const std::string& key)
{
    return {key, std::nullopt, "", ""};
}

std::vector<PageCell> combinationCells(const SweepPage& page, const CombinationResult& result, double stripScale)
{
    const std::string word = sweepStatusWord(result.status);
    std::vector<PageCell> cells;
    cells.push_back(textCell("name", result.name));
    PageCell status = textCell("status", word);
    // The class and the sort value always use the word, while the shown text may be the whole
    // status: a status equal to its word shows the word alone, and one that starts with it is
    // shown unchanged.
    status.cssClass = "status-" + dashed(word);
    // The whole status says why; the word leads where the status does not
    // start with it ("crashed: exited with status 3").
    if (!result.status.empty() && result.status != word)
        status.html = htmlEscaped(result.status.rfind(word, 0) == 0 ? result.status : word + ": " + result.status);
    cells.push_back(status);
    if (measured(result)) {
        const CombinationFigures figures = figuresOf(result);
        cells.push_back(numberCell("fps", figures.all.medianFps, "%.1f"));
        cells.push_back(numberCell("p50", figures.all.p50, "%.2f"));
        cells.push_back(numberCell("p95", figures.all.p95, "%.2f"));
        cells.push_back(numberCell("p99", figures.all.p99, "%.2f"));
        cells.push_back(numberCell("max", figures.all.max, "%.2f"));
        cells.push_back(numberCell("low1", figures.all.low1Fps, "%.1f"));
        // As the table: no CPU figure when the run measured no CPU time.
        if (result.wallMsPerFrame > 0.0 || figures.cpuMsPerFrame > 0.0)
            cells.push_back(numberCell("cpu", figures.cpuMsPerFrame, "%.2f"));
        else
            cells.push_back(emptyCell("cpu"));
        // Without a GPU time the cell shows the text of gpuTimeUnavailable with no value, so it
        // sorts last.
        if (result.gpuMsPerFrame)
            cells.push_back(numberCell("gpu", *result.gpuMsPerFrame, "%.2f"));
        else
            cells.push_back({"gpu", std::nullopt, htmlEscaped(result.gpuTimeUnavailable), ""});
    } else {
        for (const char* key : {"fps", "p50", "p95", "p99", "max", "low1", "cpu", "gpu"})
            cells.push_back(emptyCell(key));
    }
    // Errors and debug messages are summed as long long. The sum is always the cell's value, so
    // the column sorts as numbers even at zero, and the first error is added as small text only
    // when the sum is above zero.
    const long long errors = static_cast<long long>(result.glErrors) + result.debugMessages;
    PageCell errorCell{"errors", std::to_string(errors), std::to_string(errors), ""};
    if (errors > 0)
        errorCell.html += " <small>" + htmlEscaped(result.firstError) + "</small>";
    cells.push_back(errorCell);
    cells.push_back(measured(result) ? PageCell{"frames", std::nullopt, frameStripSvg(everyFrame(result), stripScale), ""}
                                     : emptyCell("frames"));
    // Screenshots are keyed by test and combination name; the escaped path serves as both the link
    // and the image source.
    const auto shot = page.screenshots.find({result.test, result.name});
    if (shot != page.screenshots.end()) {
        const std::string source = htmlEscaped(shot->second);
        cells.push_back({"picture", std::nullopt,
                         "<a href=\"" + source + "\"><img class=\"thumbnail\" src=\"" + source + "\" alt=\""
                             + htmlEscaped(result.name) + "\"></a>",
                         ""});
    } else {
        cells.push_back(emptyCell("picture"));
    }
    return cells;
}

std::string testSection(const SweepPage& page, int test)
{
    // The tallest frame of any measured combination in this test, so every strip in the test
    // shares one scale and a full-height bar is that frame. With nothing measured it stays 0, but
    // then no strip is drawn.
    double stripScale = 0.0;
    for (const CombinationResult& result : page.report->combinations)
        if (result.test == test && measured(result))
            for (double ms : everyFrame(result))
                stripScale = std::max(stripScale, ms);
    const std::string number = std::to_string(test);
    std::string html = "<section class=\"test\" id=\"test-" + number + "\">\n<h2>Test " + number + "</h2>\n";
    html += tableStart("combinations", combinationColumns, " data-test=\"" + number + "\"");
    for (const CombinationResult& result : page.report->combinations) {
        if (result.test != test)
            continue;
        const std::string attributes = " data-test=\"" + number + "\"" + htmlAttribute("data-name", result.name)
                                       + htmlAttribute("data-status", sweepStatusWord(result.status));
        html += tableRow("combination", attributes, combinationCells(page, result, stripScale));
    }
    html += tableEnd();
    const auto sheet = page.contactSheets.find(test);
    if (sheet != page.contactSheets.end())
        html += "<p><img class=\"contact-sheet\" src=\"" + htmlEscaped(sheet->second) + "\" alt=\"contact sheet of test "
                + number + "\"></p>\n";
    return html + "</section>\n";
}

bool timeMeasured(const CombinationResult& result)
{
    // Any one of wall time, GPU time, per-pass GPU times or scaling points puts the combination in
    // the time table.
    return result.wallMsPerFrame > 0.0 || result.gpuMsPerFrame || !result.gpuPassMs.empty()
           || !result.scalingPoints.empty();
}

std::string timeSection(const BenchReport& report)
{
    const std::vector<PageColumn> columns = {
        {"test", "test"},        {"name", "combination"}, {"cpu", "CPU ms/frame"},  {"cpu-share", "CPU share"},
        {"thread-share", "drawing thread share"}, {"gpu", "GPU ms/frame"}, {"passes", "GPU passes (ms)"},
        {"ms-per-megapixel", "ms per megapixel"}, {"fixed-ms", "fixed ms"}, {"scaling", "scaling fit"},
    };
    std::string rows;
    for (const CombinationResult& result : report.combinations) {
        // Only combinations with no status and some time measured get a row.
        if (!result.status.empty() || !timeMeasured(result))
            continue;
        const CombinationFigures figures = figuresOf(result);
        std::vector<PageCell> cells{textCell("test", std::to_string(result.test)), textCell("name", result.name),
                                    numberCell("cpu", figures.cpuMsPerFrame, "%.2f")};
        // An absent figure gives a cell with no value and no text, so it sorts last.
        const auto maybe = [](const std::string& key, const std::optional<double>& value, const char* format) {
            return value ? numberCell(key, *value, format) : PageCell{key, std::nullopt, "", ""};
        };
        cells.push_back(maybe("cpu-share", figures.cpuShare, "%.2f"));
        cells.push_back(maybe("thread-share", figures.drawThreadShare, "%.2f"));
        cells.push_back(maybe("gpu", result.gpuMsPerFrame, "%.2f"));
        std::string passes;
        // Passes read as name then milliseconds, joined with commas: two passes give shadow 1.20,
        // main 3.45.
        for (const auto& [pass, milliseconds] : result.gpuPassMs)
            passes += (passes.empty() ? "" : ", ") + pass + formatText(" %.2f", milliseconds);
        cells.push_back(textCell("passes", passes));
        // The per-megapixel and fixed figures need a fitted scaling. An unfitted one shows its
        // error text instead of a verdict, and no scaling leaves the cell empty.
        const bool fitted = figures.scaling && figures.scaling->fitted;
        cells.push_back(maybe("ms-per-megapixel",
                              fitted ? std::optional<double>(figures.scaling->millisecondsPerMegapixel) : std::nullopt,
                              "%.3f"));
        cells.push_back(
            maybe("fixed-ms", fitted ? std::optional<double>(figures.scaling->fixedMilliseconds) : std::nullopt, "%.3f"));
        cells.push_back(textCell("scaling", !figures.scaling ? std::string()
                                            : fitted         ? figures.scaling->verdict
                                                             : figures.scaling->error));
        rows += tableRow("time", " data-test=\"" + std::to_string(result.test) + "\""
                                     + htmlAttribute("data-name", result.name),
                         cells);
    }
    // With no rows the whole section, heading included, is left out.
    if (rows.empty())
        return "";
    return "<section id=\"where-time-goes\">\n<h2>Where the time goes</h2>\n" + tableStart("time", columns) + rows
           + tableEnd() + "</section>\n";
}

} // namespace

std::string sweepStatusWord(const std::string& status)
{
    if (status.empty())
        return "measured";
    for (const auto& [prefix, word] : statusWords)
        if (status.rfind(prefix, 0) == 0)
            return word;
    // Any nonempty status that starts with none of the listed prefixes counts as crashed.
    return "crashed";
}

std::string sweepPageHtml(const SweepPage& page)
{
    // page.report must be set; it is dereferenced here and in testSection.
    const BenchReport& report = *page.report;
    std::string html = pageStart("sweep", "velmora-bench sweep");
    html += "<section id=\"run\">\n<h2>Run</h2>\n";
    html += descriptionList({
        {"driver vendor", report.driver.vendor},
        {"renderer", report.driver.renderer},
        {"version", report.driver.version},
        {"GLSL version", report.driver.shadingLanguage},
        {"platform", report.driver.platform},
        {"window size", std::to_string(report.width) + "x" + std::to_string(report.height)},
        {"frames", std::to_string(report.measuredFrames)},
        {"warm-up", std::to_string(report.warmupFrames)},
        {"repeats", std::to_string(report.repeats)},
        {"processors", std::to_string(report.machine.processors)},
        {"date", page.date},
        {"command line", page.commandLine},
    });
    if (!report.partial.empty())
        html += "<p id=\"partial\">" + htmlEscaped(report.partial) + "</p>\n";
    html += "<p id=\"summary\">" + htmlEscaped(sweepSummaryText(report)) + "</p>\n";
    html += "<p id=\"exit-status\">exit status " + std::to_string(page.exitStatus)
            + (page.exitReason.empty() ? "" : ": " + htmlEscaped(page.exitReason)) + "</p>\n</section>\n";
    // Tests are kept in first-appearance order by linear search: combinations of tests 2, 1, 2
    // give sections 2 then 1.
    std::vector<int> tests;
    for (const CombinationResult& result : report.combinations)
        if (std::find(tests.begin(), tests.end(), result.test) == tests.end())
            tests.push_back(result.test);
    for (int test : tests)
        html += testSection(page, test);
    html += timeSection(report);
    return html + pageEnd();
}
