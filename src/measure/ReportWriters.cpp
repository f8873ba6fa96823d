/*
 * Writes a report as JSON and as CSV, both driven by the rows of reportFigures. For each
 * combination the derived figures are computed once and passed with the run and the result as a
 * FigureSubject to every row's writer. The JSON keeps insertion order (ordered_json), so keys
 * appear in the rows' order and the fixed top-level order below. The CSV takes its columns from
 * csvColumnsInOrder and quotes each cell only when it must.
 */
#include "measure/BenchReport.h"

#include "measure/ReportFigures.h"

namespace {

ReportJson combinationJson(const BenchReport& report, const CombinationResult& result)
{
    // Derived once here and shared by every row, rather than recomputed per figure.
    const CombinationFigures figures = figuresOf(result);
    const FigureSubject subject{report, result, figures};
    ReportJson object = ReportJson::object();
    // Rows without a key are CSV-only and stay out of the JSON.
    for (const ReportFigure& row : reportFigures())
        if (row.key)
            object[row.key] = row.json(subject, row);
    return object;
}

// RFC 4180: a field with a comma, a quote or a line break goes in quotes,
// its quotes doubled.
std::string csvField(const std::string& text)
{
    // Only these four characters force quoting: a,b becomes "a,b" and say "hi" becomes "say
    // ""hi""".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

std::string reportJsonText(const BenchReport& report)
{
    ReportJson combinations = ReportJson::array();
    for (const CombinationResult& result : report.combinations)
        combinations.push_back(combinationJson(report, result));
    // The keys land in this order; "partial" and "shaderBuilds", added afterwards, come after
    // "combinations".
    ReportJson document{
        {"program", {{"name", reportProgramName}, {"version", report.programVersion}}},
        {"driver",
         {{"platform", report.driver.platform},
          {"vendor", report.driver.vendor},
          {"renderer", report.driver.renderer},
          {"version", report.driver.version},
          {"shadingLanguage", report.driver.shadingLanguage}}},
        {"machine", {{"processors", report.machine.processors}, {"memoryBytes", report.machine.memoryBytes}}},
        {"window", {{"width", report.width}, {"height", report.height}}},
        {"vsync", vsyncText(report.vsyncOff)},
        {"frames", {{"warmup", report.warmupFrames}, {"measured", report.measuredFrames}, {"repeats", report.repeats}}},
        {"combinations", combinations},
    };
    if (!report.partial.empty())
        document["partial"] = report.partial;
    // Only when there are any, so that a report without them keeps the
    // top-level keys it always had.
    if (!report.shaderBuilds.empty()) {
        ReportJson builds = ReportJson::array();
        for (const ProgramBuildTime& build : report.shaderBuilds)
            builds.push_back(ReportJson{{"test", build.test},
                                        {"program", build.program},
                                        {"compileMs", build.compileMs},
                                        {"linkMs", build.linkMs}});
        document["shaderBuilds"] = builds;
    }
    // Driver strings are not guaranteed UTF-8; a stray byte becomes U+FFFD
    // instead of an exception.
    return document.dump(2, ' ', false, ReportJson::error_handler_t::replace) + "\n";
}

std::string reportCsvText(const BenchReport& report)
{
    const std::vector<const ReportFigure*> columns = csvColumnsInOrder();
    std::string text;
    for (const ReportFigure* column : columns)
        text += (text.empty() ? "" : ",") + std::string(column->column);
    text += "\n";
    for (const CombinationResult& result : report.combinations) {
        const CombinationFigures figures = figuresOf(result);
        const FigureSubject subject{report, result, figures};
        std::string row;
        for (const ReportFigure* column : columns)
            row += (column == columns.front() ? "" : ",") + csvField(column->cell(subject, *column));
        text += row + "\n";
    }
    return text;
}
