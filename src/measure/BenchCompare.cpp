#include "measure/BenchCompare.h"

#include "measure/TextTable.h"

#include <algorithm>
#include <map>
#include <utility>

bool rangesDisjoint(double aMin, double aMax, double bMin, double bMax)
{
    // Ranges that only touch share their end value: not disjoint.
    return std::max(aMin, aMax) < std::min(bMin, bMax) || std::max(bMin, bMax) < std::min(aMin, aMax);
}

std::vector<ComparisonRow> compareReports(const BenchReport& oldReport, const BenchReport& newReport)
{
    std::map<std::pair<int, std::string>, const CombinationResult*> oldByKey;
    for (const CombinationResult& result : oldReport.combinations)
        oldByKey.emplace(std::make_pair(result.test, result.name), &result); // the first of a repeated name
    std::vector<ComparisonRow> rows;
    for (const CombinationResult& result : newReport.combinations) {
        auto found = oldByKey.find({result.test, result.name});
        if (found == oldByKey.end())
            continue;
        CombinationFigures before = figuresOf(*found->second);
        CombinationFigures after = figuresOf(result);
        ComparisonRow row;
        row.test = result.test;
        row.name = result.name;
        row.oldMedianFps = before.all.medianFps;
        row.newMedianFps = after.all.medianFps;
        row.ratio = row.oldMedianFps > 0.0 ? row.newMedianFps / row.oldMedianFps : 0.0;
        row.oldMinFps = before.repeatMinFps;
        row.oldMaxFps = before.repeatMaxFps;
        row.newMinFps = after.repeatMinFps;
        row.newMaxFps = after.repeatMaxFps;
        row.significant = rangesDisjoint(row.oldMinFps, row.oldMaxFps, row.newMinFps, row.newMaxFps);
        rows.push_back(row);
    }
    return rows;
}

std::string comparisonText(const std::vector<ComparisonRow>& rows)
{
    TextTable table({true, false, true, true, true, true, true, false});
    table.addRow({"test", "combination", "old FPS", "old repeats", "new FPS", "new repeats", "new/old", ""});
    int changed = 0;
    for (const ComparisonRow& row : rows) {
        const char* mark = "";
        if (row.significant) {
            ++changed;
            mark = row.newMedianFps >= row.oldMedianFps ? "faster" : "slower";
        }
        table.addRow({std::to_string(row.test), singleLine(row.name), formatText("%.1f", row.oldMedianFps),
                      formatText("%.1f\u2013%.1f", row.oldMinFps, row.oldMaxFps), formatText("%.1f", row.newMedianFps),
                      formatText("%.1f\u2013%.1f", row.newMinFps, row.newMaxFps), formatText("%.3f", row.ratio), mark});
    }
    std::string text = rows.empty() ? "No combination is present in both reports.\n" : table.text();
    return text + formatText("%d of %zu combinations changed significantly\n", changed, rows.size());
}
