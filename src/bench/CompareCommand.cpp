// --compare OLD NEW: two runs' reports side by side, with a JUnit case per
// combination when asked.

#include "bench/BenchCommands.h"

#include "bench/JUnitReport.h"
#include "bench/ReportPages.h"
#include "measure/BenchCompare.h"
#include "measure/TextTable.h"

#include <iostream>

// Reads both reports, prints their comparison and optionally writes a JUnit suite and a compare
// page. It returns 2 when any read, parse or write fails, otherwise 1 when a slowdown is called
// and 0 when none is.
int compareCommand(const BenchOptions& options)
{
    // Index 0 holds the old run and index 1 the new one, the order in which compareReports takes
    // them.
    BenchReport reports[2];
    const std::string paths[2] = {options.compareOld, options.compareNew};
    for (int i = 0; i < 2; ++i) {
        std::string text;
        std::string error;
        if (!readWholeFile(paths[i], text)) {
            std::cerr << "velmora-bench: cannot read " << paths[i] << "\n";
            return 2;
        }
        std::optional<BenchReport> report = readReportJson(text, error);
        if (!report) {
            std::cerr << "velmora-bench: " << paths[i] << ": " << error << "\n";
            return 2;
        }
        reports[i] = std::move(*report);
    }
    // Without a threshold from the command line, defaultThresholdPercent is used.
    const Comparison comparison
        = compareReports(reports[0], reports[1], options.thresholdPercent.value_or(defaultThresholdPercent));
    std::cout << comparisonText(comparison) << std::flush;
    // A case per combination in both: a called slowdown is the failure, as
    // in the exit status; a row without a verdict is skipped, with why.
    if (!options.junitFile.empty()) {
        JUnitSuite suite{"comparison", {}};
        for (const ComparisonRow& row : comparison.rows) {
            JUnitCase c{"test " + std::to_string(row.test), row.name, 0.0, JUnitCase::Result::Passed, "", ""};
            // The ratio of the new median to the old one, or 0 when the old median is not
            // positive, so nothing is divided by zero; an old 10 ms and a new 12.5 ms give 1.25,
            // which %.3g prints as "1.25".
            const double ratio = row.oldMedianMs > 0.0 ? row.newMedianMs / row.oldMedianMs : 0.0;
            if (row.verdict == RowVerdict::Slower) {
                c.result = JUnitCase::Result::Failed;
                c.message = formatText("slower: %.3g times the old median frame time", ratio);
            } else if (row.verdict == RowVerdict::TooFewRepeats || row.verdict == RowVerdict::NotMeasured) {
                c.result = JUnitCase::Result::Skipped;
                c.message = row.verdict == RowVerdict::TooFewRepeats ? "too few repeats for a verdict"
                                                                       : "not measured on both sides";
            }
            suite.cases.push_back(std::move(c));
        }
        if (!writeWholeFile(options.junitFile, junitXmlText({suite}))) {
            std::cerr << "velmora-bench: cannot write " << options.junitFile << "\n";
            return 2;
        }
    }
    // The status is worked out before the page is written, because the page is given it to show.
    const int status = slowdownCalled(comparison) ? 1 : 0;
    // A page that cannot be written makes the exit status 2, even when a slowdown was called.
    if (!options.htmlDirectory.empty() && !writeComparePage(options, comparison, status, std::cerr))
        return 2;
    return status;
}
