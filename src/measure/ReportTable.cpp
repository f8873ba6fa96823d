/*
 * Renders a report as plain text. The run's details come first, then the shader build table. The
 * figures block follows, then the "where the time goes" block only when some combination measured
 * any of its figures, then the scaling table. Each block is its own TextTable. All blocks share
 * one name width computed up front, so their name columns and status lines line up. The figure
 * columns and the lines under each row come from tableEntries, so a new table figure only needs
 * its row.
 */
#include "measure/BenchReport.h"

#include "measure/ReportFigures.h"
#include "measure/TextTable.h"

#include <algorithm>

namespace {

// The tests in the order of their first combination.
std::vector<int> testsInOrder(const BenchReport& report)
{
    // Linear search keeps first-seen order: tests 3, 1, 3, 2 give 3, 1, 2.
    std::vector<int> tests;
    for (const CombinationResult& result : report.combinations)
        if (std::find(tests.begin(), tests.end(), result.test) == tests.end())
            tests.push_back(result.test);
    return tests;
}

// Whether a combination has any figure of the "where the time goes" block;
// older reports have none, and their table stays as it was.
bool hasTimeFigures(const CombinationResult& result)
{
    const std::vector<ReportFigure>& rows = reportFigures();
    // measured is called without a check, so every row marked timeFigure needs one.
    return std::any_of(rows.begin(), rows.end(),
                       [&](const ReportFigure& row) { return row.timeFigure && row.measured(result); });
}

const char* const nameHeading = "combination";

// The widest name and heading: a status line pads its name to it, and the
// heading cell too, so that the status starts where the figures do even
// when its name is the longest.
std::size_t nameColumnWidth(const BenchReport& report)
{
    // The heading counts too, so the width is never below the 11 characters of "combination".
    std::size_t width = displayWidth(nameHeading);
    for (const CombinationResult& result : report.combinations)
        width = std::max(width, displayWidth(singleLine(result.name)));
    return width;
}

std::string padded(const std::string& text, std::size_t width)
{
    std::size_t shown = displayWidth(text);
    // Never truncates: a text already at or past the width comes back unchanged.
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

// A combination that was not measured normally: its status in place of the
// figures.
std::string statusLine(const CombinationResult& result, std::size_t nameWidth)
{
    // Status lines are free lines that TextTable does not measure. Padding to nameWidth plus the
    // two-space gap puts the status where the second column starts, because the padded heading
    // makes the name column exactly nameWidth wide.
    return padded(singleLine(result.name), nameWidth) + "  " + singleLine(result.status);
}

std::string shaderBuildsText(const BenchReport& report)
{
    // Seven columns with only the two times right-aligned. The "shaders: " label goes on the first
    // build alone, found by comparing its address with the vector's start. No builds give an empty
    // text.
    TextTable table({false, false, false, false, true, false, true});
    for (const ProgramBuildTime& build : report.shaderBuilds)
        table.addRow({&build == report.shaderBuilds.data() ? "shaders: " : "", "test " + std::to_string(build.test),
                      singleLine(build.program), "compile", formatText("%.2f ms", build.compileMs), "link",
                      formatText("%.2f ms", build.linkMs)});
    return table.text();
}

// One block of rows per test: the name, then the block's figure columns,
// then its lines under the row. A combination with a status has the status
// in place of the figures; the figures block still gives its lines.
std::string figuresBlockText(const BenchReport& report, std::size_t nameWidth, TableBlock block,
                             const std::string& titleAfterTest)
{
    const std::vector<const ReportFigure*> entries = tableEntries(block);
    // Entries without a heading are lines under the row, not columns, so only headed entries
    // become heading cells.
    std::vector<std::string> headings{padded(nameHeading, nameWidth)};
    for (const ReportFigure* entry : entries)
        if (entry->heading)
            headings.push_back(entry->heading);
    // Every figure column is right-aligned; only the name column is left-aligned.
    std::vector<bool> rightAligned(headings.size(), true);
    rightAligned[0] = false;
    TextTable table(rightAligned);
    for (int test : testsInOrder(report)) {
        table.addLine("");
        table.addLine("Test " + std::to_string(test) + titleAfterTest);
        table.addRow(headings);
        for (const CombinationResult& result : report.combinations) {
            if (result.test != test)
                continue;
            const CombinationFigures figures = figuresOf(result);
            const FigureSubject subject{report, result, figures};
            // A status replaces the figure cells. Outside the figures block the combination then
            // shows nothing more.
            if (!result.status.empty()) {
                table.addLine(statusLine(result, nameWidth));
                if (block != TableBlock::figures)
                    continue;
            } else {
                std::vector<std::string> cells{singleLine(result.name)};
                for (const ReportFigure* entry : entries)
                    if (entry->heading)
                        cells.push_back(entry->shown(subject, *entry));
                table.addRow(cells);
            }
            for (const ReportFigure* entry : entries)
                if (!entry->heading)
                    if (std::string line = entry->shown(subject, *entry); !line.empty())
                        table.addLine(line);
        }
    }
    return table.text();
}

std::string scalingTableText(const BenchReport& report, std::size_t nameWidth)
{
    TextTable table({false, true, true, true, true, true, false});
    for (int test : testsInOrder(report)) {
        // A test gets a title and heading only once its first combination with scaling points is
        // found; tests with none are left out entirely.
        bool headed = false;
        for (const CombinationResult& result : report.combinations) {
            if (result.test != test || result.scalingPoints.empty())
                continue;
            if (!headed) {
                table.addLine("");
                table.addLine("Test " + std::to_string(test)
                              + ": frame time against window pixels, fill share at the largest size");
                table.addRow({padded(nameHeading, nameWidth), "points", "fixed ms", "ms/Mpixel", "R\u00b2",
                              "fill share", "verdict"});
                headed = true;
            }
            // Reached only with scaling points, and it needs figuresOf to give a fit in that case,
            // since the optional is dereferenced unchecked.
            ScalingFit fit = *figuresOf(result).scaling;
            std::string points = std::to_string(result.scalingPoints.size());
            if (!fit.fitted) {
                // An unfitted combination keeps its name and point count, and its error goes in
                // the verdict column with the figure cells blank.
                table.addRow({singleLine(result.name), points, "", "", "", "", singleLine(fit.error)});
                continue;
            }
            // Fill share prints as a whole percent: 0.734 shows as 73%.
            table.addRow({singleLine(result.name), points, formatText("%.2f", fit.fixedMilliseconds),
                          formatText("%.2f", fit.millisecondsPerMegapixel), formatText("%.3f", fit.rSquared),
                          formatText("%.0f%%", fit.fillShare * 100.0), fit.verdict});
        }
    }
    return table.text();
}

} // namespace

std::string reportTableText(const BenchReport& report)
{
    std::string text = std::string(reportProgramName) + " " + report.programVersion + "\n";
    if (!report.partial.empty())
        text += "PARTIAL: " + report.partial + "\n";
    // Left out when empty, where the reader found no platform.
    if (!report.driver.platform.empty())
        text += "platform:  " + singleLine(report.driver.platform) + "\n";
    text += "vendor:    " + singleLine(report.driver.vendor) + "\n";
    text += "renderer:  " + singleLine(report.driver.renderer) + "\n";
    text += "version:   " + singleLine(report.driver.version) + "\n";
    text += "GLSL:      " + singleLine(report.driver.shadingLanguage) + "\n";
    // Whole MiB by integer division: 17179869184 bytes show as 16384 MiB.
    text += formatText("machine:   %d processors, %llu MiB memory\n", report.machine.processors,
                       static_cast<unsigned long long>(report.machine.memoryBytes / (1024 * 1024)));
    text += formatText("window:    %dx%d, vsync %s\n", report.width, report.height, vsyncText(report.vsyncOff));
    text += formatText("frames:    %d warmup and %d measured per combination, %d repeats\n", report.warmupFrames,
                       report.measuredFrames, report.repeats);
    text += shaderBuildsText(report);

    std::size_t nameWidth = nameColumnWidth(report);
    text += figuresBlockText(report, nameWidth, TableBlock::figures, "");
    // Reports where no combination measured a time figure get no time block.
    if (std::any_of(report.combinations.begin(), report.combinations.end(), hasTimeFigures))
        text += figuresBlockText(report, nameWidth, TableBlock::time, ": where the time goes");
    return text + scalingTableText(report, nameWidth);
}
