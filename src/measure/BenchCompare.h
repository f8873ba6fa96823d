#pragma once
// Two runs side by side: the ratio of the median frame rates of every
// combination present in both, significant only when the repeat ranges do
// not overlap.

#include "measure/BenchReport.h"

#include <string>
#include <vector>

struct ComparisonRow {
    int test = 1;
    std::string name;
    double oldMedianFps = 0.0;
    double newMedianFps = 0.0;
    double ratio = 0.0; // new / old, 0 when old is 0
    double oldMinFps = 0.0, oldMaxFps = 0.0;
    double newMinFps = 0.0, newMaxFps = 0.0;
    bool significant = false;
};

// True when [aMin, aMax] and [bMin, bMax] have no value in common.
bool rangesDisjoint(double aMin, double aMax, double bMin, double bMax);

// Rows in the order of the new report; combinations missing from either side
// are left out.
std::vector<ComparisonRow> compareReports(const BenchReport& oldReport, const BenchReport& newReport);

// The comparison table, with "faster" / "slower" marks on significant rows
// and a closing count line.
std::string comparisonText(const std::vector<ComparisonRow>& rows);
