#include "measure/BenchReport.h"

#include "measure/TextTable.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

CombinationFigures figuresOf(const CombinationResult& result)
{
    CombinationFigures figures;
    std::vector<double> every;
    for (const std::vector<double>& repeat : result.repeatFrameMilliseconds) {
        every.insert(every.end(), repeat.begin(), repeat.end());
        double median = percentile(repeat, 50);
        figures.repeatMedianFps.push_back(median > 0.0 ? 1000.0 / median : 0.0);
    }
    figures.all = summarizeFrameTimes(every);
    figures.trianglesPerSecond = result.trianglesPerFrame * figures.all.medianFps;
    if (!figures.repeatMedianFps.empty()) {
        auto [least, most] = std::minmax_element(figures.repeatMedianFps.begin(), figures.repeatMedianFps.end());
        figures.repeatMinFps = *least;
        figures.repeatMaxFps = *most;
    }
    figures.cpuMsPerFrame = result.cpuUserMsPerFrame + result.cpuSystemMsPerFrame;
    if (result.wallMsPerFrame > 0.0)
        figures.cpuShare = figures.cpuMsPerFrame / result.wallMsPerFrame;
    if (result.wallMsPerFrame > 0.0 && result.drawThreadMsPerFrame > 0.0)
        figures.drawThreadShare = result.drawThreadMsPerFrame / result.wallMsPerFrame;
    figures.gpuMsPerFrame = result.gpuMsPerFrame;
    if (result.gpuMsPerFrame && result.wallMsPerFrame > 0.0)
        figures.gpuShare = *result.gpuMsPerFrame / result.wallMsPerFrame;
    if (!result.scalingPoints.empty())
        figures.scaling = fitFrameTimeToPixels(result.scalingPoints);
    return figures;
}

namespace {

const char* const programName = "velmora-bench";

const char* vsyncText(bool vsyncOff)
{
    return vsyncOff ? "off" : "on";
}

// The tests in the order of their first combination.
std::vector<int> testsInOrder(const BenchReport& report)
{
    std::vector<int> tests;
    for (const CombinationResult& result : report.combinations)
        if (std::find(tests.begin(), tests.end(), result.test) == tests.end())
            tests.push_back(result.test);
    return tests;
}

std::string spreadText(const CombinationFigures& figures)
{
    return formatText("%.1f\u2013%.1f", figures.repeatMinFps, figures.repeatMaxFps);
}

} // namespace

namespace {

// Counts per second with a unit that keeps three or four digits: a cube's
// thousands and a model's millions both stay readable.
std::string rateText(double perSecond)
{
    if (perSecond >= 1e9)
        return formatText("%.2f G", perSecond / 1e9);
    if (perSecond >= 1e6)
        return formatText("%.2f M", perSecond / 1e6);
    if (perSecond >= 1e3)
        return formatText("%.2f k", perSecond / 1e3);
    return formatText("%.0f", perSecond);
}

} // namespace

namespace {

// Bytes with a binary unit.
std::string bytesText(double bytes)
{
    const double kibibyte = 1024.0;
    if (bytes >= kibibyte * kibibyte * kibibyte)
        return formatText("%.2f GiB", bytes / (kibibyte * kibibyte * kibibyte));
    if (bytes >= kibibyte * kibibyte)
        return formatText("%.2f MiB", bytes / (kibibyte * kibibyte));
    if (bytes >= kibibyte)
        return formatText("%.2f KiB", bytes / kibibyte);
    return formatText("%.0f B", bytes);
}

// A figure the run did not measure.
const char* const noFigure = "-";

std::string shareText(const std::optional<double>& share)
{
    return share ? formatText("%.0f%%", *share * 100.0) : noFigure;
}

// Whether a combination has any figure of the "where the time goes" block;
// older reports have none, and their table stays as it was.
bool hasTimeFigures(const CombinationResult& result)
{
    return result.cpuUserMsPerFrame > 0.0 || result.cpuSystemMsPerFrame > 0.0 || result.wallMsPerFrame > 0.0
           || result.drawThreadMsPerFrame > 0.0 || result.gpuMsPerFrame || !result.gpuPassMs.empty()
           || !result.gpuTimeUnavailable.empty() || result.drawCallsPerFrame > 0.0 || result.stateChangesPerFrame > 0.0
           || result.bytesUploadedPerFrame > 0.0 || result.firstFrameMs > 0.0;
}

const char* const nameHeading = "combination";

// The widest name and heading: a status line pads its name to it, and the
// heading cell too, so that the status starts where the figures do even
// when its name is the longest.
std::size_t nameColumnWidth(const BenchReport& report)
{
    std::size_t width = displayWidth(nameHeading);
    for (const CombinationResult& result : report.combinations)
        width = std::max(width, displayWidth(singleLine(result.name)));
    return width;
}

std::string padded(const std::string& text, std::size_t width)
{
    std::size_t shown = displayWidth(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

// A combination that was not measured normally: its status in place of the
// figures.
std::string statusLine(const CombinationResult& result, std::size_t nameWidth)
{
    return padded(singleLine(result.name), nameWidth) + "  " + singleLine(result.status);
}

std::string shaderBuildsText(const BenchReport& report)
{
    TextTable table({false, false, false, false, true, false, true});
    for (const ProgramBuildTime& build : report.shaderBuilds)
        table.addRow({&build == report.shaderBuilds.data() ? "shaders: " : "", "test " + std::to_string(build.test),
                      singleLine(build.program), "compile", formatText("%.2f ms", build.compileMs), "link",
                      formatText("%.2f ms", build.linkMs)});
    return table.text();
}

std::string gpuText(const CombinationResult& result)
{
    if (result.gpuMsPerFrame)
        return formatText("%.2f", *result.gpuMsPerFrame);
    return result.gpuTimeUnavailable.empty() ? noFigure : singleLine(result.gpuTimeUnavailable);
}

std::string timeTableText(const BenchReport& report, std::size_t nameWidth)
{
    if (std::none_of(report.combinations.begin(), report.combinations.end(), hasTimeFigures))
        return "";
    TextTable table({false, true, true, true, true, true, true, true, true});
    for (int test : testsInOrder(report)) {
        table.addLine("");
        table.addLine("Test " + std::to_string(test) + ": where the time goes");
        table.addRow({padded(nameHeading, nameWidth), "1% low FPS", "0.1% low FPS", "CPU ms", "CPU share",
                      "thread share", "GPU ms", "draw calls", "first frame ms"});
        for (const CombinationResult& result : report.combinations) {
            if (result.test != test)
                continue;
            if (!result.status.empty()) {
                table.addLine(statusLine(result, nameWidth));
                continue;
            }
            CombinationFigures figures = figuresOf(result);
            bool cpuMeasured = result.wallMsPerFrame > 0.0 || figures.cpuMsPerFrame > 0.0;
            table.addRow({singleLine(result.name), formatText("%.1f", figures.all.low1Fps),
                          formatText("%.1f", figures.all.low01Fps),
                          cpuMeasured ? formatText("%.2f", figures.cpuMsPerFrame) : noFigure,
                          shareText(figures.cpuShare), shareText(figures.drawThreadShare), gpuText(result),
                          result.drawCallsPerFrame > 0.0 ? formatText("%.0f", result.drawCallsPerFrame) : noFigure,
                          result.firstFrameMs > 0.0 ? formatText("%.1f", result.firstFrameMs) : noFigure});
            if (result.stateChangesPerFrame > 0.0 || result.bytesUploadedPerFrame > 0.0)
                table.addLine(formatText("    per frame: %.0f state changes, ", result.stateChangesPerFrame)
                              + bytesText(result.bytesUploadedPerFrame) + " uploaded");
            if (!result.gpuPassMs.empty()) {
                std::string passes;
                for (const auto& [pass, milliseconds] : result.gpuPassMs)
                    passes += (passes.empty() ? "" : ", ") + singleLine(pass) + formatText(" %.2f", milliseconds);
                table.addLine("    GPU passes: " + passes + " ms");
            }
        }
    }
    return table.text();
}

std::string scalingTableText(const BenchReport& report, std::size_t nameWidth)
{
    TextTable table({false, true, true, true, true, true, false});
    for (int test : testsInOrder(report)) {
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
            ScalingFit fit = *figuresOf(result).scaling;
            std::string points = std::to_string(result.scalingPoints.size());
            if (!fit.fitted) {
                table.addRow({singleLine(result.name), points, "", "", "", "", singleLine(fit.error)});
                continue;
            }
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
    std::string text = std::string(programName) + " " + report.programVersion + "\n";
    if (!report.partial.empty())
        text += "PARTIAL: " + report.partial + "\n";
    if (!report.driver.platform.empty())
        text += "platform:  " + singleLine(report.driver.platform) + "\n";
    text += "vendor:    " + singleLine(report.driver.vendor) + "\n";
    text += "renderer:  " + singleLine(report.driver.renderer) + "\n";
    text += "version:   " + singleLine(report.driver.version) + "\n";
    text += "GLSL:      " + singleLine(report.driver.shadingLanguage) + "\n";
    text += formatText("machine:   %d processors, %llu MiB memory\n", report.machine.processors,
                       static_cast<unsigned long long>(report.machine.memoryBytes / (1024 * 1024)));
    text += formatText("window:    %dx%d, vsync %s\n", report.width, report.height, vsyncText(report.vsyncOff));
    text += formatText("frames:    %d warmup and %d measured per combination, %d repeats\n", report.warmupFrames,
                       report.measuredFrames, report.repeats);
    text += shaderBuildsText(report);

    std::size_t nameWidth = nameColumnWidth(report);
    TextTable table({false, true, true, true, true, true, true, true, true});
    for (int test : testsInOrder(report)) {
        table.addLine("");
        table.addLine("Test " + std::to_string(test));
        table.addRow({padded(nameHeading, nameWidth), "median FPS", "p50 ms", "p95 ms", "p99 ms", "max ms",
                      "triangles/s", "repeat FPS", "errors"});
        for (const CombinationResult& result : report.combinations) {
            if (result.test != test)
                continue;
            if (!result.status.empty()) {
                table.addLine(statusLine(result, nameWidth));
            } else {
                CombinationFigures figures = figuresOf(result);
                table.addRow({singleLine(result.name), formatText("%.1f", figures.all.medianFps),
                              formatText("%.2f", figures.all.p50), formatText("%.2f", figures.all.p95),
                              formatText("%.2f", figures.all.p99), formatText("%.2f", figures.all.max),
                              rateText(figures.trianglesPerSecond), spreadText(figures),
                              std::to_string(static_cast<long long>(result.glErrors) + result.debugMessages)});
            }
            if (result.glErrors + result.debugMessages > 0)
                table.addLine("    first error: " + singleLine(result.firstError));
        }
    }
    return text + table.text() + timeTableText(report, nameWidth) + scalingTableText(report, nameWidth);
}

namespace {

using Json = nlohmann::ordered_json;

// A figure that may be missing: null then.
Json optionalJson(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json combinationJson(const CombinationResult& result)
{
    CombinationFigures figures = figuresOf(result);
    Json passes = Json::array();
    for (const auto& [pass, milliseconds] : result.gpuPassMs)
        passes.push_back(Json{{"pass", pass}, {"milliseconds", milliseconds}});
    Json points = Json::array();
    for (const ScalingPoint& point : result.scalingPoints)
        points.push_back(Json{{"pixels", point.pixels}, {"milliseconds", point.milliseconds}});
    Json fit = nullptr;
    if (figures.scaling) {
        const ScalingFit& scaling = *figures.scaling;
        fit = scaling.fitted ? Json{{"fixedMilliseconds", scaling.fixedMilliseconds},
                                    {"millisecondsPerMegapixel", scaling.millisecondsPerMegapixel},
                                    {"rSquared", scaling.rSquared},
                                    {"fillShare", scaling.fillShare},
                                    {"verdict", scaling.verdict}}
                             : Json{{"error", scaling.error}};
    }
    return Json{
        {"test", result.test},
        {"name", result.name},
        {"cachingMethod", result.cachingMethod},
        {"lightingModel", result.lightingModel},
        {"geometryShader", result.geometryShader},
        {"lod", result.lod},
        {"effect", result.effect},
        {"trianglesPerFrame", result.trianglesPerFrame},
        {"glErrors", result.glErrors},
        {"debugMessages", result.debugMessages},
        {"firstError", result.firstError},
        {"status", result.status},
        {"repeatFrameMilliseconds", result.repeatFrameMilliseconds},
        {"medianFps", figures.all.medianFps},
        {"p5", figures.all.p5},
        {"p50", figures.all.p50},
        {"p95", figures.all.p95},
        {"p99", figures.all.p99},
        {"max", figures.all.max},
        {"trianglesPerSecond", figures.trianglesPerSecond},
        {"repeatMedianFps", figures.repeatMedianFps},
        {"repeatMinFps", figures.repeatMinFps},
        {"repeatMaxFps", figures.repeatMaxFps},
        // Absent from older reports.
        {"cpuUserMsPerFrame", result.cpuUserMsPerFrame},
        {"cpuSystemMsPerFrame", result.cpuSystemMsPerFrame},
        {"wallMsPerFrame", result.wallMsPerFrame},
        {"drawThreadMsPerFrame", result.drawThreadMsPerFrame},
        {"gpuMsPerFrame", optionalJson(result.gpuMsPerFrame)},
        {"gpuPassMs", passes},
        {"gpuTimeUnavailable", result.gpuTimeUnavailable},
        {"drawCallsPerFrame", result.drawCallsPerFrame},
        {"stateChangesPerFrame", result.stateChangesPerFrame},
        {"bytesUploadedPerFrame", result.bytesUploadedPerFrame},
        {"firstFrameMs", result.firstFrameMs},
        {"scalingPoints", points},
        {"p999", figures.all.p999},
        {"low1Fps", figures.all.low1Fps},
        {"low01Fps", figures.all.low01Fps},
        {"cpuMsPerFrame", figures.cpuMsPerFrame},
        {"cpuShare", optionalJson(figures.cpuShare)},
        {"drawThreadShare", optionalJson(figures.drawThreadShare)},
        {"gpuShare", optionalJson(figures.gpuShare)},
        {"scalingFit", fit},
    };
}

} // namespace

namespace {

struct SweepTally {
    int measured = 0;
    int tooSlow = 0;
    int notSupported = 0;
    int notDrawn = 0;
    int hung = 0;
    int crashed = 0;
    int withErrors = 0;
};

SweepTally tallySweep(const BenchReport& report)
{
    SweepTally tally;
    for (const CombinationResult& c : report.combinations) {
        const std::string& status = c.status;
        if (status.empty())
            ++tally.measured;
        else if (status.rfind("too slow", 0) == 0)
            ++tally.tooSlow;
        else if (status.rfind("not supported", 0) == 0)
            ++tally.notSupported;
        else if (status.rfind("not drawn", 0) == 0)
            ++tally.notDrawn; // left out after its settings failed or were too slow: counted there
        else if (status.rfind("timed out", 0) == 0)
            ++tally.hung;
        else
            ++tally.crashed; // crashed: SIGSEGV, exited with status 3, ...
        if (c.glErrors > 0 || c.debugMessages > 0)
            ++tally.withErrors;
    }
    return tally;
}

} // namespace

int sweepExitStatus(const BenchReport& report)
{
    const SweepTally tally = tallySweep(report);
    return tally.hung + tally.crashed + tally.withErrors > 0 ? 1 : 0;
}

std::string sweepSummaryText(const BenchReport& report)
{
    const SweepTally tally = tallySweep(report);
    std::vector<std::string> parts;
    const auto add = [&](std::vector<std::string>& into, int count, const std::string& what) {
        if (count > 0)
            into.push_back(std::to_string(count) + " " + what);
    };
    add(parts, tally.measured, "measured");
    add(parts, tally.tooSlow, "too slow (reported, not a failure)");
    add(parts, tally.notSupported, "not supported on this host");
    add(parts, tally.notDrawn, "not drawn (their settings too slow or hung under an earlier method)");
    add(parts, tally.hung, "hung");
    add(parts, tally.crashed, "crashed or ended");
    std::vector<std::string> failures;
    add(failures, tally.hung, "hung");
    add(failures, tally.crashed, "crashed or ended");
    add(failures, tally.withErrors, "with OpenGL errors");
    const auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& part : list)
            text += (text.empty() ? "" : ", ") + part;
        return text;
    };
    std::string text = "Summary: " + std::to_string(report.combinations.size()) + " combinations";
    if (!parts.empty())
        text += ": " + joined(parts);
    if (tally.withErrors > 0)
        text += "; " + std::to_string(tally.withErrors) + " with OpenGL errors";
    text += failures.empty() ? "; exit status 0" : "; exit status 1: " + joined(failures);
    return text;
}

std::string reportJsonText(const BenchReport& report)
{
    Json combinations = Json::array();
    for (const CombinationResult& result : report.combinations)
        combinations.push_back(combinationJson(result));
    Json document{
        {"program", {{"name", programName}, {"version", report.programVersion}}},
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
        Json builds = Json::array();
        for (const ProgramBuildTime& build : report.shaderBuilds)
            builds.push_back(Json{{"test", build.test},
                                  {"program", build.program},
                                  {"compileMs", build.compileMs},
                                  {"linkMs", build.linkMs}});
        document["shaderBuilds"] = builds;
    }
    // Driver strings are not guaranteed UTF-8; a stray byte becomes U+FFFD
    // instead of an exception.
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

namespace {

// RFC 4180: a field with a comma, a quote or a line break goes in quotes,
// its quotes doubled.
std::string csvField(const std::string& text)
{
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

const char* const csvColumns[] = {
    "program_version",
    "vendor",
    "renderer",
    "gl_version",
    "glsl_version",
    "processors",
    "memory_bytes",
    "width",
    "height",
    "vsync",
    "warmup",
    "frames",
    "repeats",
    "test",
    "name",
    "caching_method",
    "lighting_model",
    "geometry_shader",
    "lod",
    "effect",
    "triangles_per_frame",
    "median_fps",
    "p5_ms",
    "p50_ms",
    "p95_ms",
    "p99_ms",
    "max_ms",
    "triangles_per_second",
    "repeat_min_fps",
    "repeat_max_fps",
    "gl_errors",
    "debug_messages",
    "first_error",
    // Later columns go at the end, so that older readers find theirs where
    // they were.
    "status",
    "p999_ms",
    "low_1pct_fps",
    "low_0_1pct_fps",
    "cpu_user_ms_per_frame",
    "cpu_system_ms_per_frame",
    "wall_ms_per_frame",
    "cpu_share",
    "gpu_ms_per_frame",
    "gpu_share",
    "gpu_time_unavailable",
    "gpu_pass_ms",
    "draw_calls_per_frame",
    "state_changes_per_frame",
    "bytes_uploaded_per_frame",
    "first_frame_ms",
    "scaling_points",
    "scaling_fixed_ms",
    "scaling_ms_per_megapixel",
    "scaling_r_squared",
    "scaling_fill_share",
    "scaling_verdict",
    "draw_thread_ms_per_frame",
    "draw_thread_share",
    "platform",
};

// Empty for a figure that was not measured.
std::string optionalField(const char* format, const std::optional<double>& value)
{
    return value ? formatText(format, *value) : "";
}

// Pairs in one field, "name=value;name=value", in their order.
std::string gpuPassField(const CombinationResult& result)
{
    std::string text;
    for (const auto& [pass, milliseconds] : result.gpuPassMs)
        text += (text.empty() ? "" : ";") + pass + formatText("=%.4f", milliseconds);
    return text;
}

std::string scalingPointsField(const CombinationResult& result)
{
    std::string text;
    for (const ScalingPoint& point : result.scalingPoints)
        text += (text.empty() ? "" : ";") + formatText("%.15g=%.4f", point.pixels, point.milliseconds);
    return text;
}

} // namespace

std::string reportCsvText(const BenchReport& report)
{
    std::string text;
    for (const char* column : csvColumns)
        text += (text.empty() ? "" : ",") + std::string(column);
    text += "\n";
    for (const CombinationResult& result : report.combinations) {
        CombinationFigures figures = figuresOf(result);
        std::optional<ScalingFit> fit;
        if (figures.scaling && figures.scaling->fitted)
            fit = figures.scaling;
        auto fitted = [&](const char* format, double ScalingFit::*figure) {
            return fit ? formatText(format, (*fit).*figure) : "";
        };
        // Frame times to a tenth of a microsecond, rates to a thousandth,
        // counts whole.
        const std::string fields[] = {
            report.programVersion,
            report.driver.vendor,
            report.driver.renderer,
            report.driver.version,
            report.driver.shadingLanguage,
            std::to_string(report.machine.processors),
            std::to_string(report.machine.memoryBytes),
            std::to_string(report.width),
            std::to_string(report.height),
            vsyncText(report.vsyncOff),
            std::to_string(report.warmupFrames),
            std::to_string(report.measuredFrames),
            std::to_string(report.repeats),
            std::to_string(result.test),
            result.name,
            result.cachingMethod,
            result.lightingModel,
            result.geometryShader,
            result.lod ? "on" : "off",
            result.effect,
            formatText("%.15g", result.trianglesPerFrame),
            formatText("%.3f", figures.all.medianFps),
            formatText("%.4f", figures.all.p5),
            formatText("%.4f", figures.all.p50),
            formatText("%.4f", figures.all.p95),
            formatText("%.4f", figures.all.p99),
            formatText("%.4f", figures.all.max),
            formatText("%.0f", figures.trianglesPerSecond),
            formatText("%.3f", figures.repeatMinFps),
            formatText("%.3f", figures.repeatMaxFps),
            std::to_string(result.glErrors),
            std::to_string(result.debugMessages),
            result.firstError,
            result.status,
            formatText("%.4f", figures.all.p999),
            formatText("%.3f", figures.all.low1Fps),
            formatText("%.3f", figures.all.low01Fps),
            formatText("%.4f", result.cpuUserMsPerFrame),
            formatText("%.4f", result.cpuSystemMsPerFrame),
            formatText("%.4f", result.wallMsPerFrame),
            optionalField("%.4f", figures.cpuShare),
            optionalField("%.4f", figures.gpuMsPerFrame),
            optionalField("%.4f", figures.gpuShare),
            result.gpuTimeUnavailable,
            gpuPassField(result),
            formatText("%.15g", result.drawCallsPerFrame),
            formatText("%.15g", result.stateChangesPerFrame),
            formatText("%.15g", result.bytesUploadedPerFrame),
            formatText("%.4f", result.firstFrameMs),
            scalingPointsField(result),
            fitted("%.4f", &ScalingFit::fixedMilliseconds),
            fitted("%.4f", &ScalingFit::millisecondsPerMegapixel),
            fitted("%.4f", &ScalingFit::rSquared),
            fitted("%.4f", &ScalingFit::fillShare),
            fit ? fit->verdict : "",
            formatText("%.4f", result.drawThreadMsPerFrame),
            optionalField("%.4f", figures.drawThreadShare),
            report.driver.platform,
        };
        static_assert(sizeof(fields) / sizeof(fields[0]) == sizeof(csvColumns) / sizeof(csvColumns[0]),
                      "one field per column");
        std::string row;
        for (const std::string& field : fields)
            row += (&field == fields ? "" : ",") + csvField(field);
        text += row + "\n";
    }
    return text;
}

namespace {

// Read into std::map objects: an ordered object grows a vector of
// (const key, value) pairs, and that reallocation copies each value deeply,
// recursion a hostile document can nest past the stack.
using ReadJson = nlohmann::json;

// Reads the fields of one JSON object, naming the first missing or
// mistyped one in the error by its path, like "combinations[2].name".
class FieldReader {
public:
    FieldReader(const ReadJson& object, std::string path, std::string& error)
        : object_(object)
        , path_(std::move(path))
        , error_(error)
    {
    }

    const ReadJson* field(const char* key, bool (ReadJson::*isKind)() const noexcept, const char* kind)
    {
        if (!error_.empty())
            return nullptr;
        std::string where = path_.empty() ? key : path_ + "." + key;
        auto found = object_.find(key);
        if (found == object_.end()) {
            error_ = "'" + where + "' is missing";
            return nullptr;
        }
        if (!((*found).*isKind)()) {
            error_ = "'" + where + "' should be " + kind;
            return nullptr;
        }
        return &*found;
    }

    void text(const char* key, std::string& target)
    {
        if (const ReadJson* value = field(key, &ReadJson::is_string, "a string"))
            target = value->get<std::string>();
    }

    void flag(const char* key, bool& target)
    {
        if (const ReadJson* value = field(key, &ReadJson::is_boolean, "true or false"))
            target = value->get<bool>();
    }

    void number(const char* key, double& target)
    {
        if (const ReadJson* value = field(key, &ReadJson::is_number, "a number"))
            target = value->get<double>();
    }

    // A duration or a count: a number of 0 or more.
    void amount(const char* key, double& target)
    {
        double value = 0.0;
        number(key, value);
        if (error_.empty() && value < 0.0)
            error_ = "'" + path(key) + "' should be 0 or more";
        else if (error_.empty())
            target = value;
    }

    // A figure that may be null (not measured).
    void amountOrNull(const char* key, std::optional<double>& target)
    {
        auto found = object_.find(key);
        if (error_.empty() && found != object_.end() && found->is_null()) {
            target.reset();
            return;
        }
        double value = 0.0;
        amount(key, value);
        if (error_.empty())
            target = value;
    }

    void whole(const char* key, int& target)
    {
        std::uint64_t value = 0;
        if (nonNegative(key, value, static_cast<std::uint64_t>(std::numeric_limits<int>::max())))
            target = static_cast<int>(value);
    }

    void whole(const char* key, std::uint64_t& target)
    {
        nonNegative(key, target, std::numeric_limits<std::uint64_t>::max());
    }

    const ReadJson* object(const char* key) { return field(key, &ReadJson::is_object, "an object"); }
    const ReadJson* array(const char* key) { return field(key, &ReadJson::is_array, "an array"); }

    std::string path(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

    // Whether an optional field is there: the fields added later are
    // missing from older reports.
    bool has(const char* key) const { return error_.empty() && object_.contains(key); }

private:
    bool nonNegative(const char* key, std::uint64_t& target, std::uint64_t largest)
    {
        const ReadJson* value = field(key, &ReadJson::is_number_integer, "a whole number");
        if (!value)
            return false;
        if (!value->is_number_unsigned() || value->get<std::uint64_t>() > largest) {
            error_ = "'" + path(key) + "' is out of range";
            return false;
        }
        target = value->get<std::uint64_t>();
        return true;
    }

    const ReadJson& object_;
    std::string path_;
    std::string& error_;
};

// An array of objects, each read by readItem with a FieldReader at its own
// path, like "combinations[0].gpuPassMs[1]".
template <typename ReadItem>
void readObjects(FieldReader& fields, const char* key, std::string& error, ReadItem readItem)
{
    const ReadJson* items = fields.array(key);
    if (!items)
        return;
    for (std::size_t i = 0; i < items->size() && error.empty(); ++i) {
        std::string itemPath = fields.path(key) + "[" + std::to_string(i) + "]";
        if (!(*items)[i].is_object()) {
            error = "'" + itemPath + "' should be an object";
            return;
        }
        FieldReader item((*items)[i], itemPath, error);
        readItem(item);
    }
}

void readMeasurements(FieldReader& fields, CombinationResult& result, std::string& error)
{
    if (fields.has("status"))
        fields.text("status", result.status);
    if (fields.has("cpuUserMsPerFrame"))
        fields.amount("cpuUserMsPerFrame", result.cpuUserMsPerFrame);
    if (fields.has("cpuSystemMsPerFrame"))
        fields.amount("cpuSystemMsPerFrame", result.cpuSystemMsPerFrame);
    if (fields.has("wallMsPerFrame"))
        fields.amount("wallMsPerFrame", result.wallMsPerFrame);
    if (fields.has("drawThreadMsPerFrame"))
        fields.amount("drawThreadMsPerFrame", result.drawThreadMsPerFrame);
    if (fields.has("gpuMsPerFrame"))
        fields.amountOrNull("gpuMsPerFrame", result.gpuMsPerFrame);
    if (fields.has("gpuPassMs"))
        readObjects(fields, "gpuPassMs", error, [&](FieldReader& item) {
            std::pair<std::string, double> pass;
            item.text("pass", pass.first);
            item.amount("milliseconds", pass.second);
            result.gpuPassMs.push_back(std::move(pass));
        });
    if (fields.has("gpuTimeUnavailable"))
        fields.text("gpuTimeUnavailable", result.gpuTimeUnavailable);
    if (fields.has("drawCallsPerFrame"))
        fields.amount("drawCallsPerFrame", result.drawCallsPerFrame);
    if (fields.has("stateChangesPerFrame"))
        fields.amount("stateChangesPerFrame", result.stateChangesPerFrame);
    if (fields.has("bytesUploadedPerFrame"))
        fields.amount("bytesUploadedPerFrame", result.bytesUploadedPerFrame);
    if (fields.has("firstFrameMs"))
        fields.amount("firstFrameMs", result.firstFrameMs);
    if (fields.has("scalingPoints"))
        readObjects(fields, "scalingPoints", error, [&](FieldReader& item) {
            ScalingPoint point;
            item.amount("pixels", point.pixels);
            item.amount("milliseconds", point.milliseconds);
            result.scalingPoints.push_back(point);
        });
}

void readCombination(const ReadJson& item, const std::string& path, CombinationResult& result, std::string& error)
{
    if (!item.is_object()) {
        error = "'" + path + "' should be an object";
        return;
    }
    FieldReader fields(item, path, error);
    fields.whole("test", result.test);
    fields.text("name", result.name);
    fields.text("cachingMethod", result.cachingMethod);
    fields.text("lightingModel", result.lightingModel);
    fields.text("geometryShader", result.geometryShader);
    fields.flag("lod", result.lod);
    fields.text("effect", result.effect);
    fields.number("trianglesPerFrame", result.trianglesPerFrame);
    fields.whole("glErrors", result.glErrors);
    fields.whole("debugMessages", result.debugMessages);
    fields.text("firstError", result.firstError);
    const ReadJson* repeats = fields.array("repeatFrameMilliseconds");
    if (!repeats)
        return;
    for (std::size_t r = 0; r < repeats->size(); ++r) {
        const ReadJson& repeat = (*repeats)[r];
        std::string repeatPath = fields.path("repeatFrameMilliseconds") + "[" + std::to_string(r) + "]";
        if (!repeat.is_array()) {
            error = "'" + repeatPath + "' should be an array";
            return;
        }
        std::vector<double> times;
        times.reserve(repeat.size());
        for (const ReadJson& time : repeat) {
            if (!time.is_number() || !std::isfinite(time.get<double>()) || time.get<double>() < 0.0) {
                error = "'" + repeatPath + "' should hold frame times in milliseconds";
                return;
            }
            times.push_back(time.get<double>());
        }
        result.repeatFrameMilliseconds.push_back(std::move(times));
    }
    readMeasurements(fields, result, error);
}

void readReport(const ReadJson& document, BenchReport& report, std::string& error)
{
    if (!document.is_object()) {
        error = "the report should be a JSON object";
        return;
    }
    FieldReader top(document, "", error);
    std::string name;
    if (const ReadJson* program = top.object("program")) {
        FieldReader fields(*program, "program", error);
        fields.text("name", name);
        if (error.empty() && name != programName) {
            error = "not a " + std::string(programName) + " report";
            return;
        }
        fields.text("version", report.programVersion);
    }
    if (const ReadJson* driver = top.object("driver")) {
        FieldReader fields(*driver, "driver", error);
        if (fields.has("platform"))
            fields.text("platform", report.driver.platform);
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
    if (top.has("partial"))
        top.text("partial", report.partial);
    std::string vsync;
    top.text("vsync", vsync);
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
    for (std::size_t i = 0; i < combinations->size() && error.empty(); ++i) {
        CombinationResult result;
        readCombination((*combinations)[i], "combinations[" + std::to_string(i) + "]", result, error);
        report.combinations.push_back(std::move(result));
    }
    if (top.has("shaderBuilds"))
        readObjects(top, "shaderBuilds", error, [&](FieldReader& item) {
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
        // nlohmann's messages start with an "[json.exception...]" tag.
        std::string message = failure.what();
        std::size_t tagEnd = message.find("] ");
        if (message.rfind("[json.exception.", 0) == 0 && tagEnd != std::string::npos)
            message = message.substr(tagEnd + 2);
        error = singleLine(message);
        return std::nullopt;
    }
}
