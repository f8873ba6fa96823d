#pragma once
// The sweep's report page: the run, the summary and exit status, a
// sortable table per test with each combination's figures, frame-time
// strip and screenshot, and where the time goes. Plain text out.

#include "measure/BenchReport.h"

#include <map>
#include <string>
#include <utility>

struct SweepPage {
    const BenchReport* report = nullptr;
    std::string commandLine;
    std::string date;
    // The program's exit status and why.
    int exitStatus = 0;
    std::string exitReason;
    // Paths relative to the page: a measured combination's screenshot by
    // test and name, and a test's contact sheet; absent when none exists.
    std::map<std::pair<int, std::string>, std::string> screenshots;
    std::map<int, std::string> contactSheets;
};

// A combination's status as one of the page's words: "measured", "too
// slow", "timed out", "crashed", "not supported", "not drawn". Any other
// ending (an exit status, a signal) counts as "crashed", as the summary
// counts it.
std::string sweepStatusWord(const std::string& status);

std::string sweepPageHtml(const SweepPage& page);
