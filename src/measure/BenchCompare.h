#pragma once
// Two runs side by side. Per combination present in both: the ratio of the
// median of the per-repeat median frame times (new over old, above 1
// slower), its bootstrap 95 % interval and the Mann-Whitney p of the
// repeats; a change is called only when all three agree (judgeChange) and
// each run has enough repeats. Around it: warnings for runs that differ in
// what they measured on, the combinations only one run has, and a
// geometric mean.

#include "measure/BenchReport.h"
#include "measure/CompareStatistics.h"

#include <optional>
#include <string>
#include <vector>

constexpr double defaultThresholdPercent = 5.0;

enum class RowVerdict {
    Slower,
    Faster,
    Unchanged,
    TooFewRepeats, // fewer than minimumRepeatsForVerdict on a side
    NotMeasured, // a side has a status or no frame times
};

struct ComparisonRow {
    int test = 1;
    std::string name;
    // A side's status when it was not measured normally ("timed out", ...).
    std::string oldStatus, newStatus;
    // The median frame time of each repeat that has frames, in ms.
    std::vector<double> oldRepeatMs, newRepeatMs;
    double oldMedianMs = 0.0, newMedianMs = 0.0; // their medians
    RatioInterval interval; // of newMedianMs / oldMedianMs
    RankTest rankTest; // old repeats first
    RowVerdict verdict = RowVerdict::NotMeasured;
};

struct Comparison {
    double thresholdPercent = defaultThresholdPercent;
    // One line each, without the "warning: " the text puts in front.
    std::vector<std::string> warnings;
    // "test N: name" of the combinations only one run has, in its order.
    std::vector<std::string> onlyInOld, onlyInNew;
    // In the order of the new run.
    std::vector<ComparisonRow> rows;
    // Over the rows measured on both sides; nothing without such a row.
    std::optional<double> geometricMeanRatio;
    int geometricMeanRows = 0;
};

Comparison compareReports(const BenchReport& oldReport, const BenchReport& newReport,
                          double thresholdPercent = defaultThresholdPercent);

// True when some combination was called slower: the exit status 1.
bool slowdownCalled(const Comparison& comparison);

// The warnings, the lists of unmatched combinations, a table row per common
// combination (a status in place of its figures), the geometric mean and a
// closing count line.
std::string comparisonText(const Comparison& comparison);
