/*
 * Reads a report back from the JSON text the writers produce. readReportJson parses the text and
 * hands the document to readReport, which fills the run's fields object by object and then one
 * CombinationResult per array item through the rows of reportFigures. Every reader shares the one
 * error string, so the first failure set anywhere is the one returned. Once it is set, the
 * combination loop stops and readReportJson gives no report.
 */
#include "measure/BenchReport.h"

#include "measure/JsonFields.h"
#include "measure/ReportFigures.h"

namespace {

// The figures every report has, in their order, then those added later
// where present: the first error named is the same as it always was.
void readCombination(const ReadJson& item, const std::string& path, CombinationResult& result, std::string& error)
{
    // A non-object item sets the error and leaves the result as default-constructed.
    if (!item.is_object()) {
        error = "'" + path + "' should be an object";
        return;
    }
    // Stored rows read themselves through this reader; rows without a read function (derived
    // figures) are skipped.
    FieldReader fields(item, path, error);
    for (const ReportFigure& row : reportFigures())
        if (row.read && !row.later)
            row.read(fields, row, result);
    // A later figure is read only when its key is present, so a report without it still reads
    // without an error.
    for (const ReportFigure& row : reportFigures())
        if (row.read && row.later && fields.has(row.key))
            row.read(fields, row, result);
}

void readReport(const ReadJson& document, BenchReport& report, std::string& error)
{
    if (!document.is_object()) {
        error = "the report should be a JSON object";
        return;
    }
    // The top-level reader has an empty path, so its messages name the keys alone.
    FieldReader top(document, "", error);
    std::string name;
    if (const ReadJson* program = top.object("program")) {
        FieldReader fields(*program, "program", error);
        fields.text("name", name);
        // The name is checked only when reading it raised no error, so a missing or mistyped name
        // keeps its own message rather than this one.
        if (error.empty() && name != reportProgramName) {
            error = "not a " + std::string(reportProgramName) + " report";
            return;
        }
        fields.text("version", report.programVersion);
    }
    if (const ReadJson* driver = top.object("driver")) {
        FieldReader fields(*driver, "driver", error);
        OptionalFields(fields).text("platform", report.driver.platform);
        fields.text("vendor", report.driver.vendor);
        fields.text("renderer", report.driver.renderer);
        fields.text("version", report.driver.version);
        fields.text("shadingLanguage", report.driver.shadingLanguage);
    }
    if (const ReadJson* machine = top.object("machine")) {
        FieldReader fields(*machine, "machine", error);
        fields.whole("processors", report.machine.processors);
        fields.whole("memoryBytes", report.machine.memoryBytes);
    }
    if (const ReadJson* window = top.object("window")) {
        FieldReader fields(*window, "window", error);
        fields.whole("width", report.width);
        fields.whole("height", report.height);
    }
    OptionalFields(top).text("partial", report.partial);
    std::string vsync;
    top.text("vsync", vsync);
    // Any value other than "off", the empty string included, reads as vsync on.
    report.vsyncOff = vsync == "off";
    if (const ReadJson* frames = top.object("frames")) {
        FieldReader fields(*frames, "frames", error);
        fields.whole("warmup", report.warmupFrames);
        fields.whole("measured", report.measuredFrames);
        fields.whole("repeats", report.repeats);
    }
    const ReadJson* combinations = top.array("combinations");
    if (!combinations)
        return;
    // Items are still pushed after the one that set the error; the caller drops the whole report
    // anyway.
    for (std::size_t i = 0; i < combinations->size() && error.empty(); ++i) {
        CombinationResult result;
        readCombination((*combinations)[i], "combinations[" + std::to_string(i) + "]", result, error);
        report.combinations.push_back(std::move(result));
    }
    // Build times are optional, so a report without "shaderBuilds" reads with an empty list.
    OptionalFields(top).objects("shaderBuilds", [&](FieldReader& item) {
        ProgramBuildTime build;
        item.whole("test", build.test);
        item.text("program", build.program);
        item.amount("compileMs", build.compileMs);
        item.amount("linkMs", build.linkMs);
        report.shaderBuilds.push_back(std::move(build));
    });
}

} // namespace

std::optional<BenchReport> readReportJson(const std::string& text, std::string& error)
{
    error.clear();
    try {
        ReadJson document = ReadJson::parse(text);
        BenchReport report;
        readReport(document, report, error);
        if (!error.empty())
            return std::nullopt;
        return report;
    } catch (const std::exception& failure) {
        // Malformed JSON makes parse throw, and anything a reader throws lands here too; either
        // way the failure becomes the error text.
        error = jsonFailureText(failure);
        return std::nullopt;
    }
}
