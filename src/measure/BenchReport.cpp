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

std::string reportTableText(const BenchReport& report)
{
    std::string text = std::string(programName) + " " + report.programVersion + "\n";
    text += "vendor:    " + singleLine(report.driver.vendor) + "\n";
    text += "renderer:  " + singleLine(report.driver.renderer) + "\n";
    text += "version:   " + singleLine(report.driver.version) + "\n";
    text += "GLSL:      " + singleLine(report.driver.shadingLanguage) + "\n";
    text += formatText("machine:   %d processors, %llu MiB memory\n", report.machine.processors,
                       static_cast<unsigned long long>(report.machine.memoryBytes / (1024 * 1024)));
    text += formatText("window:    %dx%d, vsync %s\n", report.width, report.height, vsyncText(report.vsyncOff));
    text += formatText("frames:    %d warmup and %d measured per combination, %d repeats\n", report.warmupFrames,
                       report.measuredFrames, report.repeats);

    TextTable table({false, true, true, true, true, true, true, true, true});
    for (int test : testsInOrder(report)) {
        table.addLine("");
        table.addLine("Test " + std::to_string(test));
        table.addRow({"combination", "median FPS", "p50 ms", "p95 ms", "p99 ms", "max ms", "triangles/s", "repeat FPS",
                      "errors"});
        for (const CombinationResult& result : report.combinations) {
            if (result.test != test)
                continue;
            CombinationFigures figures = figuresOf(result);
            table.addRow({singleLine(result.name), formatText("%.1f", figures.all.medianFps),
                          formatText("%.2f", figures.all.p50), formatText("%.2f", figures.all.p95),
                          formatText("%.2f", figures.all.p99), formatText("%.2f", figures.all.max),
                          rateText(figures.trianglesPerSecond), spreadText(figures),
                          std::to_string(static_cast<long long>(result.glErrors) + result.debugMessages)});
            if (!result.status.empty())
                table.addLine("    " + singleLine(result.status));
            if (result.glErrors + result.debugMessages > 0)
                table.addLine("    first error: " + singleLine(result.firstError));
        }
    }
    return text + table.text();
}

namespace {

using Json = nlohmann::ordered_json;

Json combinationJson(const CombinationResult& result)
{
    CombinationFigures figures = figuresOf(result);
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
    };
}

} // namespace

std::string reportJsonText(const BenchReport& report)
{
    Json combinations = Json::array();
    for (const CombinationResult& result : report.combinations)
        combinations.push_back(combinationJson(result));
    Json document{
        {"program", {{"name", programName}, {"version", report.programVersion}}},
        {"driver",
         {{"vendor", report.driver.vendor},
          {"renderer", report.driver.renderer},
          {"version", report.driver.version},
          {"shadingLanguage", report.driver.shadingLanguage}}},
        {"machine", {{"processors", report.machine.processors}, {"memoryBytes", report.machine.memoryBytes}}},
        {"window", {{"width", report.width}, {"height", report.height}}},
        {"vsync", vsyncText(report.vsyncOff)},
        {"frames", {{"warmup", report.warmupFrames}, {"measured", report.measuredFrames}, {"repeats", report.repeats}}},
        {"combinations", combinations},
    };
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
};

} // namespace

std::string reportCsvText(const BenchReport& report)
{
    std::string text;
    for (const char* column : csvColumns)
        text += (text.empty() ? "" : ",") + std::string(column);
    text += "\n";
    for (const CombinationResult& result : report.combinations) {
        CombinationFigures figures = figuresOf(result);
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
    // Reports written before a status existed have none: measured.
    if (item.contains("status") && item["status"].is_string())
        result.status = item["status"].get<std::string>();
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
