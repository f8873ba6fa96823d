/*
 * Builds the comparison report page as one HTML string. comparePageHtml writes the warnings, the
 * run's description and a summary, then orders the rows once with rowsInPageOrder and hands that
 * same order to both the forest plot and the ratio table, so plot bands and table rows line up
 * until a reader sorts the table. An interval is drawn or shown only when hasRatio holds, since
 * its logarithms must exist. The page ends with the names found on one side only.
 */
#include "pages/ComparePage.h"

#include "pages/HtmlText.h"
#include "pages/PageParts.h"
#include "measure/TextTable.h"

#include <algorithm>
#include <cmath>

namespace {

// A called change is one whose verdict is slower or faster; every other verdict goes to the bottom
// of the page order.
bool called(const ComparisonRow& row)
{
    return row.verdict == RowVerdict::Slower || row.verdict == RowVerdict::Faster;
}

// The called changes first (slower before faster), each group in the new
// run's order: what a reader came for is on top.
std::vector<const ComparisonRow*> rowsInPageOrder(const Comparison& comparison)
{
    // Pointers into comparison.rows, so the comparison must outlive the returned vector.
    std::vector<const ComparisonRow*> rows;
    // Two passes take the slower rows, then the faster ones, and a third takes the rest; each row
    // lands exactly once because its verdict matches exactly one pass.
    for (RowVerdict first : {RowVerdict::Slower, RowVerdict::Faster})
        for (const ComparisonRow& row : comparison.rows)
            if (row.verdict == first)
                rows.push_back(&row);
    for (const ComparisonRow& row : comparison.rows)
        if (!called(row))
            rows.push_back(&row);
    return rows;
}

// All three must be positive because forestSvg takes their logarithms; without them the row gets
// no line or dot and the table gets no ratio cells.
bool hasRatio(const ComparisonRow& row)
{
    return row.interval.ratio > 0.0 && row.interval.low > 0.0 && row.interval.high > 0.0;
}

std::string rowAttributes(const ComparisonRow& row)
{
    // The same attributes go on a plot row's group and on its table row, so the two can be matched
    // by test and name.
    return " data-test=\"" + std::to_string(row.test) + "\"" + htmlAttribute("data-name", row.name)
           + htmlAttribute("data-verdict", std::string(verdictWord(row.verdict)));
}

// Ratios on a log axis, so that twice as slow and twice as fast lie as far
// from 1.
std::string forestSvg(const std::vector<const ComparisonRow*>& rows)
{
    // Starting both bounds at 1 keeps 1 on the axis even when every interval lies on one side of
    // it, or when no row has a ratio.
    double least = 1.0, most = 1.0;
    for (const ComparisonRow* row : rows)
        if (hasRatio(*row)) {
            least = std::min(least, row->interval.low);
            most = std::max(most, row->interval.high);
        }
    // The 0.05 margin keeps span above zero: with no ratios, least becomes -0.05 and span 0.1, so
    // 1 sits at 360 + 0.5 * 400 = 560; with intervals from 0.5 to 2, least is about -0.743 and
    // span about 1.486, and 1 again lands at 560.
    least = std::log(least) - 0.05;
    const double span = std::log(most) + 0.05 - least;
    constexpr double left = 360.0, plotWidth = 400.0, rowHeight = 18.0, top = 20.0;
    const auto x = [&](double ratio) { return left + (std::log(ratio) - least) / span * plotWidth; };
    // Labels take the first 360 pixels and each row is 18 high, so 10 rows give a height of 20 +
    // 180 + 10 = 210 and a width of 780.
    const double height = top + rowHeight * static_cast<double>(rows.size()) + 10.0;
    std::string svg = formatText("<svg id=\"forest\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                                 "font-size=\"11\">\n",
                                 left + plotWidth + 20.0, height);
    svg += formatText("<line class=\"one\" x1=\"%.2f\" y1=\"%.0f\" x2=\"%.2f\" y2=\"%.0f\" stroke=\"#888\" "
                      "stroke-dasharray=\"3,3\"/><text x=\"%.2f\" y=\"12\" text-anchor=\"middle\">1</text>\n",
                      x(1.0), top - 4.0, x(1.0), height - 4.0, x(1.0));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ComparisonRow& row = *rows[i];
        const double y = top + rowHeight * (static_cast<double>(i) + 0.5);
        const char* colour = row.verdict == RowVerdict::Slower   ? "#c03030"
                             : row.verdict == RowVerdict::Faster ? "#3060c0"
                                                                 : "#555";
        svg += "<g class=\"forest-row\"" + rowAttributes(row) + ">";
        svg += formatText("<text x=\"4\" y=\"%.1f\">", y + 4.0) + htmlEscaped("test " + std::to_string(row.test) + ": "
                                                                               + row.name)
               + "</text>";
        // Rows without a ratio keep only their label, so the plot still has one band per table
        // row.
        if (hasRatio(row)) {
            svg += formatText("<line x1=\"%.2f\" y1=\"%.1f\" x2=\"%.2f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"2\"/>",
                              x(row.interval.low), y, x(row.interval.high), y, colour);
            svg += formatText("<circle cx=\"%.2f\" cy=\"%.1f\" r=\"4\" fill=\"%s\"><title>", x(row.interval.ratio), y,
                              colour)
                   + formatText("ratio %.3f (%.3f to %.3f)", row.interval.ratio, row.interval.low, row.interval.high)
                   + "</title></circle>";
        }
        svg += "</g>\n";
    }
    return svg + "</svg>\n";
}

PageCell optionalNumber(const std::string& key, bool present, double value, const char* format)
{
    // No value makes the page script sort the cell last, and the empty html leaves it blank.
    return present ? numberCell(key, value, format) : PageCell{key, std::nullopt, "", ""};
}

} // namespace

const char* verdictWord(RowVerdict verdict)
{
    switch (verdict) {
    case RowVerdict::Slower: return "slower";
    case RowVerdict::Faster: return "faster";
    case RowVerdict::Unchanged: return "unchanged";
    case RowVerdict::TooFewRepeats: return "too few repeats";
    case RowVerdict::NotMeasured: return "not measured";
    }
    return "not measured";
}

std::string comparePageHtml(const Comparison& comparison, const std::string& commandLine, int exitStatus)
{
    std::string html = pageStart("compare", "velmora-bench comparison");
    if (!comparison.warnings.empty()) {
        html += "<ul id=\"warnings\">\n";
        for (const std::string& warning : comparison.warnings)
            html += "<li class=\"warning\">" + htmlEscaped(warning) + "</li>\n";
        html += "</ul>\n";
    }
    html += "<section id=\"run\">\n"
            + descriptionList({{"command line", commandLine},
                               {"threshold", formatText("%g %%", comparison.thresholdPercent)}});
    // With no geometric mean the summary says so instead of printing a ratio; the counts after it
    // are appended either way.
    std::string summary = comparison.geometricMeanRatio
                              ? formatText("Geometric mean of the ratios: %.3f over %d combinations",
                                           *comparison.geometricMeanRatio, comparison.geometricMeanRows)
                              : std::string("No combination measured on both sides");
    // Only slower and faster are counted; the other verdicts are covered by the total of rows
    // compared.
    int slower = 0, faster = 0;
    for (const ComparisonRow& row : comparison.rows) {
        slower += row.verdict == RowVerdict::Slower ? 1 : 0;
        faster += row.verdict == RowVerdict::Faster ? 1 : 0;
    }
    summary += formatText("; %zu compared: %d slower, %d faster; %zu only in the old run, %zu only in the new run",
                          comparison.rows.size(), slower, faster, comparison.onlyInOld.size(),
                          comparison.onlyInNew.size());
    html += "<p id=\"summary\">" + htmlEscaped(summary) + "</p>\n<p id=\"exit-status\">exit status "
            + std::to_string(exitStatus) + (exitStatus != 0 ? ": a combination was called slower" : "")
            + "</p>\n</section>\n";
    const std::vector<const ComparisonRow*> rows = rowsInPageOrder(comparison);
    html += "<section id=\"ratios\">\n<h2>New over old median frame time</h2>\n" + forestSvg(rows);
    html += tableStart("ratios", {{"test", "test"},
                                  {"name", "combination"},
                                  {"old", "old ms"},
                                  {"new", "new ms"},
                                  {"ratio", "ratio"},
                                  {"low", "95% low"},
                                  {"high", "95% high"},
                                  {"p", "p"},
                                  {"verdict", "verdict"}});
    for (const ComparisonRow* row : rows) {
        // Ratio and interval cells need both sides measured with no status and with repeats, plus
        // hasRatio; the p cell needs only the first part.
        const bool both = row->oldStatus.empty() && row->newStatus.empty() && !row->oldRepeatMs.empty()
                          && !row->newRepeatMs.empty();
        PageCell verdict = textCell("verdict", verdictWord(row->verdict));
        // The class is the verdict word with spaces dashed, so too few repeats becomes
        // verdict-too-few-repeats, a class the shared style colours.
        std::string word = verdictWord(row->verdict);
        std::replace(word.begin(), word.end(), ' ', '-');
        verdict.cssClass = "verdict-" + word;
        // A side with a status shows that status as text with no value, so it sorts last; a side
        // with no repeats is left blank.
        std::vector<PageCell> cells{
            textCell("test", std::to_string(row->test)),
            textCell("name", row->name),
            row->oldStatus.empty() ? optionalNumber("old", !row->oldRepeatMs.empty(), row->oldMedianMs, "%.3f")
                                   : PageCell{"old", std::nullopt, htmlEscaped(row->oldStatus), ""},
            row->newStatus.empty() ? optionalNumber("new", !row->newRepeatMs.empty(), row->newMedianMs, "%.3f")
                                   : PageCell{"new", std::nullopt, htmlEscaped(row->newStatus), ""},
            optionalNumber("ratio", both && hasRatio(*row), row->interval.ratio, "%.3f"),
            optionalNumber("low", both && hasRatio(*row), row->interval.low, "%.3f"),
            optionalNumber("high", both && hasRatio(*row), row->interval.high, "%.3f"),
            optionalNumber("p", both, row->rankTest.p, "%.3g"),
            verdict,
        };
        html += tableRow("ratio", rowAttributes(*row), cells);
    }
    html += tableEnd() + "</section>\n";
    // An empty list returns nothing, so a side with no unmatched names adds no section or heading.
    const auto unmatched = [&](const char* id, const char* heading, const std::vector<std::string>& names) {
        if (names.empty())
            return std::string();
        std::string list = "<section id=\"" + std::string(id) + "\">\n<h2>" + heading + "</h2>\n<ul>\n";
        for (const std::string& name : names)
            list += "<li>" + htmlEscaped(name) + "</li>\n";
        return list + "</ul>\n</section>\n";
    };
    html += unmatched("only-in-old", "Only in the old run", comparison.onlyInOld);
    html += unmatched("only-in-new", "Only in the new run", comparison.onlyInNew);
    return html + pageEnd();
}
