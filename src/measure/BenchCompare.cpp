/*
 * Compares two benchmark reports combination by combination. compareReports warns about setup
 * differences, pairs combinations by test number and name, and builds one row per pair in
 * compareCombination: each repeat is reduced to its median frame time, the two sets of repeat
 * medians get a bootstrap interval of their median ratio and a rank test, and judgeChange gives
 * the verdict when both sides have enough repeats. The rows' ratios also give a geometric mean,
 * and comparisonText lays out warnings, unmatched keys, the table and the totals as text;
 * slowdownCalled says whether any row was judged slower.
 */
#include "measure/BenchCompare.h"

#include "measure/FrameStatistics.h"
#include "measure/TextTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

using Key = std::pair<int, std::string>;

std::vector<double> repeatMedians(const CombinationResult& result)
{
    // Empty repeats are skipped, so a repeat without frames does not count toward the repeats
    // judged later.
    std::vector<double> medians;
    for (const std::vector<double>& repeat : result.repeatFrameMilliseconds)
        if (!repeat.empty())
            medians.push_back(percentile(repeat, 50));
    return medians;
}

// The repeats a run was asked for; an older report without the figure by
// its most repeated combination.
int runRepeats(const BenchReport& report)
{
    // Example: with no recorded figure and combinations of 3 and 5 repeats, the run counts as
    // having 5.
    if (report.repeats > 0)
        return report.repeats;
    std::size_t most = 0;
    for (const CombinationResult& result : report.combinations)
        most = std::max(most, result.repeatFrameMilliseconds.size());
    return static_cast<int>(most);
}

std::string keyText(const CombinationResult& result)
{
    return "test " + std::to_string(result.test) + ": " + singleLine(result.name);
}

void warnWhenDifferent(std::vector<std::string>& warnings, const char* what, const std::string& before,
                       const std::string& after)
{
    // Equal texts add nothing; each difference gives one warning naming both sides.
    if (before != after)
        warnings.push_back(std::string(what) + " differs: old " + singleLine(before) + ", new " + singleLine(after));
}

void warnAboutSetup(std::vector<std::string>& warnings, const BenchReport& a, const BenchReport& b)
{
    auto size = [](const BenchReport& r) { return std::to_string(r.width) + "x" + std::to_string(r.height); };
    warnWhenDifferent(warnings, "window size", size(a), size(b));
    warnWhenDifferent(warnings, "renderer", a.driver.vendor + " " + a.driver.renderer,
                      b.driver.vendor + " " + b.driver.renderer);
    warnWhenDifferent(warnings, "driver version", a.driver.version, b.driver.version);
    warnWhenDifferent(warnings, "platform", a.driver.platform, b.driver.platform);
    warnWhenDifferent(warnings, "vsync", a.vsyncOff ? "off" : "on", b.vsyncOff ? "off" : "on");
    warnWhenDifferent(warnings, "warm-up frames", std::to_string(a.warmupFrames), std::to_string(b.warmupFrames));
    warnWhenDifferent(warnings, "measured frames", std::to_string(a.measuredFrames), std::to_string(b.measuredFrames));
    warnWhenDifferent(warnings, "processors", std::to_string(a.machine.processors),
                      std::to_string(b.machine.processors));
    const char* runs[2] = {"old", "new"};
    const BenchReport* reports[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        const int repeats = runRepeats(*reports[i]);
        // This counts the repeats the run was asked for; a single combination can still fall short
        // later in compareCombination.
        if (repeats < minimumRepeatsForVerdict)
            warnings.push_back(formatText("the %s run has %d repeat%s, fewer than %d: no verdict on its combinations",
                                          runs[i], repeats, repeats == 1 ? "" : "s", minimumRepeatsForVerdict));
    }
}

ComparisonRow compareCombination(const CombinationResult& before, const CombinationResult& after,
                                 double thresholdPercent)
{
    ComparisonRow row;
    row.test = after.test;
    row.name = after.name;
    row.oldStatus = before.status;
    row.newStatus = after.status;
    row.oldRepeatMs = repeatMedians(before);
    row.newRepeatMs = repeatMedians(after);
    // Each side's figure is the median of its repeat medians, not of all frames pooled.
    row.oldMedianMs = percentile(row.oldRepeatMs, 50);
    row.newMedianMs = percentile(row.newRepeatMs, 50);
    // A status on either side, or a side without measured repeats, leaves the row without
    // interval, rank test or verdict.
    if (!row.oldStatus.empty() || !row.newStatus.empty() || row.oldRepeatMs.empty() || row.newRepeatMs.empty())
        return row; // NotMeasured
    row.interval = bootstrapMedianRatio(row.oldRepeatMs, row.newRepeatMs);
    row.rankTest = mannWhitneyU(row.oldRepeatMs, row.newRepeatMs);
    // The interval and rank test are kept in the row even when the verdict is withheld below.
    if (row.interval.ratio <= 0.0)
        return row; // a zero frame time: nothing to divide by
    // The smaller side decides: 8 old and 3 new repeat medians count as 3.
    const std::size_t least = std::min(row.oldRepeatMs.size(), row.newRepeatMs.size());
    if (least < static_cast<std::size_t>(minimumRepeatsForVerdict)) {
        row.verdict = RowVerdict::TooFewRepeats;
        return row;
    }
    switch (judgeChange(row.interval, row.rankTest.p, thresholdPercent)) {
    case ChangeVerdict::Slower:
        row.verdict = RowVerdict::Slower;
        break;
    case ChangeVerdict::Faster:
        row.verdict = RowVerdict::Faster;
        break;
    case ChangeVerdict::Unchanged:
        row.verdict = RowVerdict::Unchanged;
        break;
    }
    return row;
}

bool hasFigures(const ComparisonRow& row)
{
    return row.verdict != RowVerdict::NotMeasured;
}

// A side's median, or its status in its place.
std::string sideText(const std::string& status, const std::vector<double>& repeats, double median)
{
    if (!status.empty())
        return singleLine(status);
    if (repeats.empty())
        return "no frames";
    return formatText("%.2f", median);
}

const char* verdictText(RowVerdict verdict)
{
    switch (verdict) {
    case RowVerdict::Slower:
        return "slower";
    case RowVerdict::Faster:
        return "faster";
    case RowVerdict::Unchanged:
        return "";
    case RowVerdict::TooFewRepeats:
        return "too few repeats";
    case RowVerdict::NotMeasured:
        return "";
    }
    return "";
}

} // namespace

Comparison compareReports(const BenchReport& oldReport, const BenchReport& newReport, double thresholdPercent)
{
    Comparison comparison;
    comparison.thresholdPercent = thresholdPercent;
    warnAboutSetup(comparison.warnings, oldReport, newReport);

    std::map<Key, const CombinationResult*> oldByKey;
    for (const CombinationResult& result : oldReport.combinations)
        oldByKey.emplace(Key(result.test, result.name), &result); // the first of a repeated name
    std::set<Key> newKeys;
    for (const CombinationResult& result : newReport.combinations) {
        newKeys.insert(Key(result.test, result.name));
        auto found = oldByKey.find(Key(result.test, result.name));
        if (found == oldByKey.end())
            comparison.onlyInNew.push_back(keyText(result));
        else if (found->second != nullptr) {
            comparison.rows.push_back(compareCombination(*found->second, result, thresholdPercent));
            // Marks the old entry as used; a later new combination with the same key finds null
            // and is neither compared nor listed as only in new.
            found->second = nullptr; // a repeated name in the new run is compared once
        }
    }
    // Old keys missing from the new run are listed once per old entry, so a repeated old name
    // appears each time.
    for (const CombinationResult& result : oldReport.combinations)
        if (newKeys.count(Key(result.test, result.name)) == 0)
            comparison.onlyInOld.push_back(keyText(result));

    // Geometric mean of the ratios through logs, over rows of every verdict but NotMeasured:
    // ratios 1.1 and 0.9 give logs 0.0953 and -0.1054, mean -0.0050, and exp of that 0.995.
    double logSum = 0.0;
    for (const ComparisonRow& row : comparison.rows)
        if (hasFigures(row)) {
            logSum += std::log(row.interval.ratio);
            ++comparison.geometricMeanRows;
        }
    // With no such row the mean stays unset and comparisonText prints no geometric-mean line.
    if (comparison.geometricMeanRows > 0)
        comparison.geometricMeanRatio = std::exp(logSum / comparison.geometricMeanRows);
    return comparison;
}

bool slowdownCalled(const Comparison& comparison)
{
    return std::any_of(comparison.rows.begin(), comparison.rows.end(),
                       [](const ComparisonRow& row) { return row.verdict == RowVerdict::Slower; });
}

std::string comparisonText(const Comparison& comparison)
{
    std::string text;
    for (const std::string& warning : comparison.warnings)
        text += "warning: " + warning + "\n";
    for (const std::string& key : comparison.onlyInOld)
        text += "only in old: " + key + "\n";
    for (const std::string& key : comparison.onlyInNew)
        text += "only in new: " + key + "\n";

    // Eight columns, matching the header row; every row below is filled to eight cells as well.
    TextTable table({true, false, true, true, true, true, true, false});
    table.addRow({"test", "combination", "old ms", "new ms", "new/old", "95 % interval", "p", ""});
    int counts[5] = {0, 0, 0, 0, 0};
    for (const ComparisonRow& row : comparison.rows) {
        // Tallies rows by verdict, indexed by the enum's value.
        ++counts[static_cast<int>(row.verdict)];
        std::vector<std::string> cells{std::to_string(row.test), singleLine(row.name),
                                       sideText(row.oldStatus, row.oldRepeatMs, row.oldMedianMs),
                                       sideText(row.newStatus, row.newRepeatMs, row.newMedianMs)};
        if (hasFigures(row)) {
            cells.push_back(formatText("%.3f", row.interval.ratio));
            cells.push_back(formatText("%.3f\u2013%.3f", row.interval.low, row.interval.high));
            cells.push_back(formatText("%.2g", row.rankTest.p));
        } else {
            // Rows without figures get three empty cells so the verdict stays in the last column.
            cells.insert(cells.end(), {"", "", ""});
        }
        cells.push_back(verdictText(row.verdict));
        table.addRow(cells);
    }
    // With no rows, the table, header included, is replaced by one sentence.
    text += comparison.rows.empty() ? "No combination is present in both reports.\n" : table.text();
    if (comparison.geometricMeanRatio)
        text += formatText("geometric mean of new/old over %d combinations: %.3f\n", comparison.geometricMeanRows,
                           *comparison.geometricMeanRatio);
    // Rows held back for too few repeats and rows never measured are reported together as without
    // a verdict.
    const int withoutVerdict
        = counts[static_cast<int>(RowVerdict::TooFewRepeats)] + counts[static_cast<int>(RowVerdict::NotMeasured)];
    text += formatText("%zu combinations in both: %d slower, %d faster, %d unchanged, %d without a verdict "
                       "(threshold %g %%)\n",
                       comparison.rows.size(), counts[static_cast<int>(RowVerdict::Slower)],
                       counts[static_cast<int>(RowVerdict::Faster)], counts[static_cast<int>(RowVerdict::Unchanged)],
                       withoutVerdict, comparison.thresholdPercent);
    return text;
}
