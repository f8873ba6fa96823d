#include "measure/ReportFigures.h"

#include "measure/TextTable.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

const char* const reportProgramName = "velmora-bench";

const char* vsyncText(bool vsyncOff)
{
    return vsyncOff ? "off" : "on";
}

ReportFigure& ReportFigure::csv(const char* name, int columnPlace, const char* format)
{
    column = name;
    place = columnPlace;
    csvFormat = format;
    return *this;
}

ReportFigure& ReportFigure::tableColumn(TableBlock where, int placeInBlock, const char* columnHeading, FigureText text)
{
    block = where;
    tablePlace = placeInBlock;
    heading = columnHeading;
    shown = text;
    return *this;
}

ReportFigure& ReportFigure::tableLine(TableBlock where, int placeInBlock, FigureText text)
{
    return tableColumn(where, placeInBlock, nullptr, text);
}

ReportFigure& ReportFigure::addedLater()
{
    later = true;
    return *this;
}

ReportFigure& ReportFigure::ofTimeBlock()
{
    timeFigure = true;
    return *this;
}

namespace {

using PassTimes = std::vector<std::pair<std::string, double>>;
using RepeatTimes = std::vector<std::vector<double>>;

template <auto Member>
using MemberType = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<CombinationResult&>().*Member)>>;

template <typename T, typename U>
constexpr bool isA = std::is_same_v<T, U>;

// A figure the run did not measure, in the table.
const char* const noFigure = "-";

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

std::string shareText(const std::optional<double>& share)
{
    return share ? formatText("%.0f%%", *share * 100.0) : noFigure;
}

// Empty in the CSV for a figure that was not measured.
std::string optionalField(const char* format, const std::optional<double>& value)
{
    return value ? formatText(format, *value) : "";
}

// The figures a stored member holds, written, read and merged by its type.

template <auto Member>
ReportJson storedJson(const FigureSubject& subject, const ReportFigure&)
{
    using T = MemberType<Member>;
    const T& value = subject.result.*Member;
    if constexpr (isA<T, std::optional<double>>) {
        return value ? ReportJson(*value) : ReportJson(nullptr);
    } else if constexpr (isA<T, PassTimes>) {
        ReportJson passes = ReportJson::array();
        for (const auto& [pass, milliseconds] : value)
            passes.push_back(ReportJson{{"pass", pass}, {"milliseconds", milliseconds}});
        return passes;
    } else if constexpr (isA<T, std::vector<ScalingPoint>>) {
        ReportJson points = ReportJson::array();
        for (const ScalingPoint& point : value)
            points.push_back(ReportJson{{"pixels", point.pixels}, {"milliseconds", point.milliseconds}});
        return points;
    } else {
        return ReportJson(value);
    }
}

template <auto Member>
std::string storedCell(const FigureSubject& subject, const ReportFigure& row)
{
    using T = MemberType<Member>;
    const T& value = subject.result.*Member;
    if constexpr (isA<T, std::string>) {
        return value;
    } else if constexpr (isA<T, bool>) {
        return value ? "on" : "off";
    } else if constexpr (isA<T, int>) {
        return std::to_string(value);
    } else if constexpr (isA<T, double>) {
        return formatText(row.csvFormat, value);
    } else if constexpr (isA<T, std::optional<double>>) {
        return optionalField(row.csvFormat, value);
    } else if constexpr (isA<T, PassTimes>) {
        // Pairs in one field, "name=value;name=value", in their order.
        std::string text;
        for (const auto& [pass, milliseconds] : value)
            text += (text.empty() ? "" : ";") + pass + formatText("=%.4f", milliseconds);
        return text;
    } else {
        static_assert(isA<T, std::vector<ScalingPoint>>, "a figure with a CSV form");
        std::string text;
        for (const ScalingPoint& point : value)
            text += (text.empty() ? "" : ";") + formatText("%.15g=%.4f", point.pixels, point.milliseconds);
        return text;
    }
}

void readRepeats(FieldReader& fields, const char* key, RepeatTimes& target)
{
    const ReadJson* repeats = fields.array(key);
    if (!repeats)
        return;
    for (std::size_t r = 0; r < repeats->size(); ++r) {
        const ReadJson& repeat = (*repeats)[r];
        std::string repeatPath = fields.path(key) + "[" + std::to_string(r) + "]";
        if (!repeat.is_array()) {
            fields.error() = "'" + repeatPath + "' should be an array";
            return;
        }
        std::vector<double> times;
        times.reserve(repeat.size());
        for (const ReadJson& time : repeat) {
            if (!time.is_number() || !std::isfinite(time.get<double>()) || time.get<double>() < 0.0) {
                fields.error() = "'" + repeatPath + "' should hold frame times in milliseconds";
                return;
            }
            times.push_back(time.get<double>());
        }
        target.push_back(std::move(times));
    }
}

template <auto Member>
void storedRead(FieldReader& fields, const ReportFigure& row, CombinationResult& result)
{
    using T = MemberType<Member>;
    T& target = result.*Member;
    if constexpr (isA<T, std::string>) {
        fields.text(row.key, target);
    } else if constexpr (isA<T, bool>) {
        fields.flag(row.key, target);
    } else if constexpr (isA<T, int>) {
        fields.whole(row.key, target);
    } else if constexpr (isA<T, double>) {
        fields.amount(row.key, target);
    } else if constexpr (isA<T, std::optional<double>>) {
        fields.amountOrNull(row.key, target);
    } else if constexpr (isA<T, PassTimes>) {
        readObjects(fields, row.key, [&](FieldReader& item) {
            std::pair<std::string, double> pass;
            item.text("pass", pass.first);
            item.amount("milliseconds", pass.second);
            target.push_back(std::move(pass));
        });
    } else if constexpr (isA<T, std::vector<ScalingPoint>>) {
        readObjects(fields, row.key, [&](FieldReader& item) {
            ScalingPoint point;
            item.amount("pixels", point.pixels);
            item.amount("milliseconds", point.milliseconds);
            target.push_back(point);
        });
    } else {
        static_assert(isA<T, RepeatTimes>, "a figure with a JSON form");
        readRepeats(fields, row.key, target);
    }
}

// A figure that may be below 0.
template <auto Member>
void readNumber(FieldReader& fields, const ReportFigure& row, CombinationResult& result)
{
    fields.number(row.key, result.*Member);
}

template <auto Member>
bool storedMeasured(const CombinationResult& result)
{
    using T = MemberType<Member>;
    const T& value = result.*Member;
    if constexpr (isA<T, double> || isA<T, int>)
        return value > 0;
    else if constexpr (isA<T, bool>)
        return value;
    else if constexpr (isA<T, std::optional<double>>)
        return value.has_value();
    else
        return !value.empty();
}

// The merge rules across repeats. A child draws one repeat of a
// combination; the parent may know the combination already from a repeat
// before, or without one (a status after a crash, errors counted).

// Set by the repeat that first brings frame times: the combination's
// settings, and what one repeat says for all (its first frame, why there
// is no GPU time, its window sizes).
template <auto Member>
void fromFirstRepeat(CombinationResult& into, const CombinationResult& done, const RepeatsMerged& repeats)
{
    if (repeats.before == 0 && repeats.added > 0)
        into.*Member = done.*Member;
}

double weightedMean(double mean, double added, const RepeatsMerged& repeats)
{
    const double before = static_cast<double>(repeats.before);
    const double weight = static_cast<double>(repeats.added);
    return (mean * before + added * weight) / (before + weight);
}

// A per-frame figure: the mean over the repeats, each weighted by its
// count. A GPU time a repeat could not take leaves the mean as it was.
template <auto Member>
void meanOfRepeats(CombinationResult& into, const CombinationResult& done, const RepeatsMerged& repeats)
{
    if (repeats.added == 0)
        return;
    if (repeats.before == 0) {
        into.*Member = done.*Member;
        return;
    }
    auto& mean = into.*Member;
    const auto& added = done.*Member;
    if constexpr (isA<MemberType<Member>, std::optional<double>>) {
        if (mean && added)
            *mean = weightedMean(*mean, *added, repeats);
    } else {
        mean = weightedMean(mean, added, repeats);
    }
}

// Each pass's mean over the repeats. A pass a repeat did not draw took none
// of its time, as within one repeat a pass drawn in some frames counts its
// share; one new in this repeat comes where its drawing order puts it.
void passMeansOfRepeats(CombinationResult& into, const CombinationResult& done, const RepeatsMerged& repeats)
{
    if (repeats.added == 0)
        return;
    if (repeats.before == 0) {
        into.gpuPassMs = done.gpuPassMs;
        return;
    }
    const auto findPass = [](const PassTimes& passes, const std::string& name) {
        return std::find_if(passes.begin(), passes.end(), [&](const auto& pass) { return pass.first == name; });
    };
    PassTimes merged;
    std::size_t next = 0; // the first of done's passes not yet placed
    const auto placeNewUpTo = [&](std::size_t end) {
        for (; next < end; ++next)
            if (findPass(into.gpuPassMs, done.gpuPassMs[next].first) == into.gpuPassMs.end())
                merged.emplace_back(done.gpuPassMs[next].first, weightedMean(0.0, done.gpuPassMs[next].second, repeats));
    };
    for (const auto& [pass, milliseconds] : into.gpuPassMs) {
        const auto found = findPass(done.gpuPassMs, pass);
        double added = 0.0;
        if (found != done.gpuPassMs.end()) {
            const auto at = static_cast<std::size_t>(found - done.gpuPassMs.begin());
            placeNewUpTo(at);
            next = std::max(next, at + 1);
            added = found->second;
        }
        merged.emplace_back(pass, weightedMean(milliseconds, added, repeats));
    }
    placeNewUpTo(done.gpuPassMs.size());
    into.gpuPassMs = std::move(merged);
}

void appendRepeats(CombinationResult& into, const CombinationResult& done, const RepeatsMerged&)
{
    for (const std::vector<double>& repeat : done.repeatFrameMilliseconds)
        into.repeatFrameMilliseconds.push_back(repeat);
}

// Errors of every repeat count, each once.
template <auto Member>
void sumOfRepeats(CombinationResult& into, const CombinationResult& done, const RepeatsMerged&)
{
    into.*Member += done.*Member;
}

// The first one told stands: the first error, a status.
template <auto Member>
void firstTold(CombinationResult& into, const CombinationResult& done, const RepeatsMerged&)
{
    if ((into.*Member).empty())
        into.*Member = done.*Member;
}

template <auto Member>
void firstNonZero(CombinationResult& into, const CombinationResult& done, const RepeatsMerged&)
{
    if (into.*Member == 0.0)
        into.*Member = done.*Member;
}

enum class Merge { none, firstRepeat, mean, sum, firstTold, firstNonZero };

template <auto Member>
FigureMerge mergeRule(Merge rule)
{
    using T = MemberType<Member>;
    switch (rule) {
    case Merge::none:
        return nullptr;
    case Merge::firstRepeat:
        return &fromFirstRepeat<Member>;
    case Merge::mean:
        if constexpr (isA<T, double> || isA<T, std::optional<double>>)
            return &meanOfRepeats<Member>;
        break;
    case Merge::sum:
        if constexpr (isA<T, int>)
            return &sumOfRepeats<Member>;
        break;
    case Merge::firstTold:
        if constexpr (isA<T, std::string>)
            return &firstTold<Member>;
        break;
    case Merge::firstNonZero:
        if constexpr (isA<T, double>)
            return &firstNonZero<Member>;
        break;
    }
    return nullptr;
}

// A figure kept in CombinationResult.
template <auto Member>
ReportFigure stored(const char* key, Merge rule)
{
    ReportFigure row;
    row.key = key;
    row.json = &storedJson<Member>;
    if constexpr (!isA<MemberType<Member>, RepeatTimes>)
        row.cell = &storedCell<Member>;
    row.read = &storedRead<Member>;
    row.merge = mergeRule<Member>(rule);
    row.measured = &storedMeasured<Member>;
    return row;
}

ReportJson derivedJson(const FigureSubject& subject, const ReportFigure& row)
{
    if (row.number)
        return ReportJson(row.number(subject.figures));
    std::optional<double> value = row.maybe(subject.figures);
    return value ? ReportJson(*value) : ReportJson(nullptr);
}

std::string derivedCell(const FigureSubject& subject, const ReportFigure& row)
{
    if (row.number)
        return formatText(row.csvFormat, row.number(subject.figures));
    return optionalField(row.csvFormat, row.maybe(subject.figures));
}

// A figure worked out from the stored ones by figuresOf.
ReportFigure derived(const char* key, double (*figure)(const CombinationFigures&))
{
    ReportFigure row;
    row.key = key;
    row.json = &derivedJson;
    row.cell = &derivedCell;
    row.number = figure;
    return row;
}

ReportFigure derived(const char* key, std::optional<double> (*figure)(const CombinationFigures&))
{
    ReportFigure row;
    row.key = key;
    row.json = &derivedJson;
    row.cell = &derivedCell;
    row.maybe = figure;
    return row;
}

// A part of the scaling fit, only in the CSV, empty unless fitted.
ReportFigure fitColumn(std::optional<double> (*figure)(const CombinationFigures&))
{
    ReportFigure row;
    row.cell = &derivedCell;
    row.maybe = figure;
    return row;
}

std::optional<ScalingFit> fitted(const CombinationFigures& figures)
{
    if (figures.scaling && figures.scaling->fitted)
        return figures.scaling;
    return std::nullopt;
}

template <double ScalingFit::*Part>
std::optional<double> fitPart(const CombinationFigures& figures)
{
    if (std::optional<ScalingFit> fit = fitted(figures))
        return (*fit).*Part;
    return std::nullopt;
}

// A column of the run's description, repeated on every row.
ReportFigure runColumn(const char* name, int columnPlace, FigureText text)
{
    ReportFigure row;
    row.cell = text;
    return row.csv(name, columnPlace);
}

std::vector<ReportFigure> makeRows()
{
    using R = CombinationResult;
    using F = CombinationFigures;
    using S = FigureSubject;
    using Row = ReportFigure;
    const auto figures = TableBlock::figures;
    const auto time = TableBlock::time;
    return {
        // Frame times to a tenth of a microsecond, rates to a thousandth,
        // counts whole.
        runColumn("program_version", 0, [](const S& s, const Row&) { return s.report.programVersion; }),
        runColumn("vendor", 1, [](const S& s, const Row&) { return s.report.driver.vendor; }),
        runColumn("renderer", 2, [](const S& s, const Row&) { return s.report.driver.renderer; }),
        runColumn("gl_version", 3, [](const S& s, const Row&) { return s.report.driver.version; }),
        runColumn("glsl_version", 4, [](const S& s, const Row&) { return s.report.driver.shadingLanguage; }),
        runColumn("processors", 5, [](const S& s, const Row&) { return std::to_string(s.report.machine.processors); }),
        runColumn("memory_bytes", 6,
                  [](const S& s, const Row&) { return std::to_string(s.report.machine.memoryBytes); }),
        runColumn("width", 7, [](const S& s, const Row&) { return std::to_string(s.report.width); }),
        runColumn("height", 8, [](const S& s, const Row&) { return std::to_string(s.report.height); }),
        runColumn("vsync", 9, [](const S& s, const Row&) { return std::string(vsyncText(s.report.vsyncOff)); }),
        runColumn("warmup", 10, [](const S& s, const Row&) { return std::to_string(s.report.warmupFrames); }),
        runColumn("frames", 11, [](const S& s, const Row&) { return std::to_string(s.report.measuredFrames); }),
        runColumn("repeats", 12, [](const S& s, const Row&) { return std::to_string(s.report.repeats); }),

        stored<&R::test>("test", Merge::none).csv("test", 13),
        stored<&R::name>("name", Merge::none).csv("name", 14),
        stored<&R::cachingMethod>("cachingMethod", Merge::firstRepeat).csv("caching_method", 15),
        stored<&R::lightingModel>("lightingModel", Merge::firstRepeat).csv("lighting_model", 16),
        stored<&R::geometryShader>("geometryShader", Merge::firstRepeat).csv("geometry_shader", 17),
        stored<&R::lod>("lod", Merge::firstRepeat).csv("lod", 18),
        stored<&R::effect>("effect", Merge::firstRepeat).csv("effect", 19),
        [] {
            Row row = stored<&R::trianglesPerFrame>("trianglesPerFrame", Merge::firstNonZero);
            row.read = &readNumber<&R::trianglesPerFrame>;
            return row.csv("triangles_per_frame", 20, "%.15g");
        }(),
        stored<&R::glErrors>("glErrors", Merge::sum)
            .csv("gl_errors", 30)
            .tableColumn(figures, 7, "errors",
                         [](const S& s, const Row&) {
                             return std::to_string(static_cast<long long>(s.result.glErrors)
                                                   + s.result.debugMessages);
                         }),
        stored<&R::debugMessages>("debugMessages", Merge::sum).csv("debug_messages", 31),
        stored<&R::firstError>("firstError", Merge::firstTold)
            .csv("first_error", 32)
            .tableLine(figures, 8,
                       [](const S& s, const Row&) {
                           return s.result.glErrors + s.result.debugMessages > 0
                                      ? "    first error: " + singleLine(s.result.firstError)
                                      : std::string();
                       }),
        stored<&R::status>("status", Merge::firstTold).csv("status", 33).addedLater(),
        [] {
            Row row = stored<&R::repeatFrameMilliseconds>("repeatFrameMilliseconds", Merge::none);
            row.merge = &appendRepeats;
            return row;
        }(),
        derived("medianFps", [](const F& f) { return f.all.medianFps; })
            .csv("median_fps", 21, "%.3f")
            .tableColumn(figures, 0, "median FPS",
                         [](const S& s, const Row&) { return formatText("%.1f", s.figures.all.medianFps); }),
        derived("p5", [](const F& f) { return f.all.p5; }).csv("p5_ms", 22, "%.4f"),
        derived("p50", [](const F& f) { return f.all.p50; })
            .csv("p50_ms", 23, "%.4f")
            .tableColumn(figures, 1, "p50 ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.p50); }),
        derived("p95", [](const F& f) { return f.all.p95; })
            .csv("p95_ms", 24, "%.4f")
            .tableColumn(figures, 2, "p95 ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.p95); }),
        derived("p99", [](const F& f) { return f.all.p99; })
            .csv("p99_ms", 25, "%.4f")
            .tableColumn(figures, 3, "p99 ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.p99); }),
        derived("max", [](const F& f) { return f.all.max; })
            .csv("max_ms", 26, "%.4f")
            .tableColumn(figures, 4, "max ms",
                         [](const S& s, const Row&) { return formatText("%.2f", s.figures.all.max); }),
        derived("trianglesPerSecond", [](const F& f) { return f.trianglesPerSecond; })
            .csv("triangles_per_second", 27, "%.0f")
            .tableColumn(figures, 5, "triangles/s",
                         [](const S& s, const Row&) { return rateText(s.figures.trianglesPerSecond); }),
        [] {
            Row row;
            row.key = "repeatMedianFps";
            row.json = [](const S& s, const Row&) { return ReportJson(s.figures.repeatMedianFps); };
            return row;
        }(),
        derived("repeatMinFps", [](const F& f) { return f.repeatMinFps; })
            .csv("repeat_min_fps", 28, "%.3f")
            .tableColumn(figures, 6, "repeat FPS",
                         [](const S& s, const Row&) {
                             return formatText("%.1f\u2013%.1f", s.figures.repeatMinFps, s.figures.repeatMaxFps);
                         }),
        derived("repeatMaxFps", [](const F& f) { return f.repeatMaxFps; }).csv("repeat_max_fps", 29, "%.3f"),

        // Absent from older reports.
        stored<&R::cpuUserMsPerFrame>("cpuUserMsPerFrame", Merge::mean)
            .csv("cpu_user_ms_per_frame", 37, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::cpuSystemMsPerFrame>("cpuSystemMsPerFrame", Merge::mean)
            .csv("cpu_system_ms_per_frame", 38, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::wallMsPerFrame>("wallMsPerFrame", Merge::mean)
            .csv("wall_ms_per_frame", 39, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::drawThreadMsPerFrame>("drawThreadMsPerFrame", Merge::mean)
            .csv("draw_thread_ms_per_frame", 55, "%.4f")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::gpuMsPerFrame>("gpuMsPerFrame", Merge::mean)
            .csv("gpu_ms_per_frame", 41, "%.4f")
            .tableColumn(time, 5, "GPU ms",
                         [](const S& s, const Row&) {
                             if (s.result.gpuMsPerFrame)
                                 return formatText("%.2f", *s.result.gpuMsPerFrame);
                             return s.result.gpuTimeUnavailable.empty() ? noFigure
                                                                        : singleLine(s.result.gpuTimeUnavailable);
                         })
            .addedLater()
            .ofTimeBlock(),
        [] {
            Row row = stored<&R::gpuPassMs>("gpuPassMs", Merge::none);
            row.merge = &passMeansOfRepeats;
            return row.csv("gpu_pass_ms", 44)
                .tableLine(time, 9,
                           [](const S& s, const Row&) {
                               std::string passes;
                               for (const auto& [pass, milliseconds] : s.result.gpuPassMs)
                                   passes += (passes.empty() ? "" : ", ") + singleLine(pass)
                                             + formatText(" %.2f", milliseconds);
                               return passes.empty() ? passes : "    GPU passes: " + passes + " ms";
                           })
                .addedLater()
                .ofTimeBlock();
        }(),
        stored<&R::gpuTimeUnavailable>("gpuTimeUnavailable", Merge::firstRepeat)
            .csv("gpu_time_unavailable", 43)
            .addedLater()
            .ofTimeBlock(),
        stored<&R::drawCallsPerFrame>("drawCallsPerFrame", Merge::mean)
            .csv("draw_calls_per_frame", 45, "%.15g")
            .tableColumn(time, 6, "draw calls",
                         [](const S& s, const Row&) {
                             return s.result.drawCallsPerFrame > 0.0 ? formatText("%.0f", s.result.drawCallsPerFrame)
                                                                     : noFigure;
                         })
            .addedLater()
            .ofTimeBlock(),
        stored<&R::stateChangesPerFrame>("stateChangesPerFrame", Merge::mean)
            .csv("state_changes_per_frame", 46, "%.15g")
            .tableLine(time, 8,
                       [](const S& s, const Row&) {
                           if (s.result.stateChangesPerFrame <= 0.0 && s.result.bytesUploadedPerFrame <= 0.0)
                               return std::string();
                           return formatText("    per frame: %.0f state changes, ", s.result.stateChangesPerFrame)
                                  + bytesText(s.result.bytesUploadedPerFrame) + " uploaded";
                       })
            .addedLater()
            .ofTimeBlock(),
        stored<&R::bytesUploadedPerFrame>("bytesUploadedPerFrame", Merge::mean)
            .csv("bytes_uploaded_per_frame", 47, "%.15g")
            .addedLater()
            .ofTimeBlock(),
        stored<&R::firstFrameMs>("firstFrameMs", Merge::firstRepeat)
            .csv("first_frame_ms", 48, "%.4f")
            .tableColumn(time, 7, "first frame ms",
                         [](const S& s, const Row&) {
                             return s.result.firstFrameMs > 0.0 ? formatText("%.1f", s.result.firstFrameMs)
                                                                : noFigure;
                         })
            .addedLater()
            .ofTimeBlock(),
        stored<&R::scalingPoints>("scalingPoints", Merge::firstRepeat).csv("scaling_points", 49).addedLater(),
        derived("p999", [](const F& f) { return f.all.p999; }).csv("p999_ms", 34, "%.4f"),
        derived("low1Fps", [](const F& f) { return f.all.low1Fps; })
            .csv("low_1pct_fps", 35, "%.3f")
            .tableColumn(time, 0, "1% low FPS",
                         [](const S& s, const Row&) { return formatText("%.1f", s.figures.all.low1Fps); }),
        derived("low01Fps", [](const F& f) { return f.all.low01Fps; })
            .csv("low_0_1pct_fps", 36, "%.3f")
            .tableColumn(time, 1, "0.1% low FPS",
                         [](const S& s, const Row&) { return formatText("%.1f", s.figures.all.low01Fps); }),
        derived("cpuMsPerFrame", [](const F& f) { return f.cpuMsPerFrame; })
            .tableColumn(time, 2, "CPU ms",
                         [](const S& s, const Row&) {
                             bool measured = s.result.wallMsPerFrame > 0.0 || s.figures.cpuMsPerFrame > 0.0;
                             return measured ? formatText("%.2f", s.figures.cpuMsPerFrame) : noFigure;
                         }),
        derived("cpuShare", [](const F& f) { return f.cpuShare; })
            .csv("cpu_share", 40, "%.4f")
            .tableColumn(time, 3, "CPU share",
                         [](const S& s, const Row&) { return shareText(s.figures.cpuShare); }),
        derived("drawThreadShare", [](const F& f) { return f.drawThreadShare; })
            .csv("draw_thread_share", 56, "%.4f")
            .tableColumn(time, 4, "thread share",
                         [](const S& s, const Row&) { return shareText(s.figures.drawThreadShare); }),
        derived("gpuShare", [](const F& f) { return f.gpuShare; }).csv("gpu_share", 42, "%.4f"),
        [] {
            Row row;
            row.key = "scalingFit";
            row.json = [](const S& s, const Row&) {
                if (!s.figures.scaling)
                    return ReportJson(nullptr);
                const ScalingFit& scaling = *s.figures.scaling;
                return scaling.fitted ? ReportJson{{"fixedMilliseconds", scaling.fixedMilliseconds},
                                                   {"millisecondsPerMegapixel", scaling.millisecondsPerMegapixel},
                                                   {"rSquared", scaling.rSquared},
                                                   {"fillShare", scaling.fillShare},
                                                   {"verdict", scaling.verdict}}
                                      : ReportJson{{"error", scaling.error}};
            };
            return row;
        }(),
        fitColumn(&fitPart<&ScalingFit::fixedMilliseconds>).csv("scaling_fixed_ms", 50, "%.4f"),
        fitColumn(&fitPart<&ScalingFit::millisecondsPerMegapixel>).csv("scaling_ms_per_megapixel", 51, "%.4f"),
        fitColumn(&fitPart<&ScalingFit::rSquared>).csv("scaling_r_squared", 52, "%.4f"),
        fitColumn(&fitPart<&ScalingFit::fillShare>).csv("scaling_fill_share", 53, "%.4f"),
        [] {
            Row row;
            row.cell = [](const S& s, const Row&) {
                std::optional<ScalingFit> fit = fitted(s.figures);
                return fit ? fit->verdict : std::string();
            };
            return row.csv("scaling_verdict", 54);
        }(),
        runColumn("platform", 57, [](const S& s, const Row&) { return s.report.driver.platform; }),
    };
}

} // namespace

const std::vector<ReportFigure>& reportFigures()
{
    static const std::vector<ReportFigure> rows = makeRows();
    return rows;
}

std::vector<const ReportFigure*> csvColumnsInOrder()
{
    std::vector<const ReportFigure*> columns;
    for (const ReportFigure& row : reportFigures())
        if (row.column)
            columns.push_back(&row);
    std::sort(columns.begin(), columns.end(),
              [](const ReportFigure* a, const ReportFigure* b) { return a->place < b->place; });
    return columns;
}

std::vector<const ReportFigure*> tableEntries(TableBlock block)
{
    std::vector<const ReportFigure*> entries;
    for (const ReportFigure& row : reportFigures())
        if (row.block == block)
            entries.push_back(&row);
    std::sort(entries.begin(), entries.end(),
              [](const ReportFigure* a, const ReportFigure* b) { return a->tablePlace < b->tablePlace; });
    return entries;
}

void mergeRepeats(CombinationResult& into, const CombinationResult& done)
{
    // Counted before any row merges: the frame times' row appends.
    const RepeatsMerged repeats{into.repeatFrameMilliseconds.size(), done.repeatFrameMilliseconds.size()};
    for (const ReportFigure& row : reportFigures())
        if (row.merge)
            row.merge(into, done, repeats);
}
