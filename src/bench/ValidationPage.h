#pragma once
// The validation's report page: the run, its summary lines, the
// combinations and key sequences, each mismatch with the methods' pictures
// and their difference, the reference's verdicts, the lighting probes'
// colours and the driver's faults. Plain text out; the pictures' paths
// come from pictureSource.

#include "bench/ValidationReport.h"

#include <functional>
#include <string>
#include <vector>

struct ValidationPage {
    const ValidationReport* report = nullptr;
    // The lines the validation printed as its verdicts, in order.
    std::vector<std::string> summaryLines;
    std::string commandLine;
    std::string date;
    int width = 0;
    int height = 0;
    long long seed = 0;
    int exitStatus = 0;
    // A written picture's path as the page links it; empty: not shown.
    std::function<std::string(const std::string& file)> pictureSource;
};

std::string validationPageHtml(const ValidationPage& page);
