/*
 * The builder methods of ReportFigure and the plain helpers behind the figure kinds: unit formats
 * for the table, reading per-repeat frame times from JSON, weighted means for merging repeats, and
 * factories for derived, fit-only and run-description rows. Each builder returns the row itself so
 * that calls chain on one row. Derived rows hold a function of CombinationFigures and compute
 * their JSON value or CSV cell only when written. Merging weighs a child's repeats against the
 * parent's through RepeatsMerged, before being the repeats already held and added those in the new
 * report.
 */
#include "measure/FigureKinds.h"

#include "measure/TextTable.h"

#include <algorithm>
#include <cmath>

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

namespace figureKinds {

const char* const noFigure = "-";

// 2500000 gives "2.50 M"; 999 gives "999".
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

// 1536 gives "1.50 KiB".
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
    // 0.734 gives "73%"; an absent share gives "-".
    return share ? formatText("%.0f%%", *share * 100.0) : noFigure;
}

std::string optionalField(const char* format, const std::optional<double>& value)
{
    return value ? formatText(format, *value) : "";
}

// A missing key leaves target as it was. The first repeat that is not an array, or time that is
// not a finite number of at least 0, sets an error naming that repeat by its index and stops, with
// the repeats before it already appended.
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

// A mean of 10 over 2 repeats merged with 13 from 1 repeat gives (20 + 13) / 3 = 11.
double weightedMean(double mean, double added, const RepeatsMerged& repeats)
{
    const double before = static_cast<double>(repeats.before);
    const double weight = static_cast<double>(repeats.added);
    return (mean * before + added * weight) / (before + weight);
}

// Walks into's passes in their order, each taking its weighted mean with done's time, or 0 where
// done lacks it. A pass only in done is placed just before the first of into's passes that follows
// it in done's order, averaged as if earlier repeats gave it 0. With into [environment 2, scene 8]
// over 1 repeat and done [environment 2, outline 1, scene 6] over 1, the result is [environment 2,
// outline 0.5, scene 7].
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
                merged.emplace_back(done.gpuPassMs[next].first,
                                    weightedMean(0.0, done.gpuPassMs[next].second, repeats));
    };
    for (const auto& [pass, milliseconds] : into.gpuPassMs) {
        const auto found = findPass(done.gpuPassMs, pass);
        double added = 0.0;
        if (found != done.gpuPassMs.end()) {
            const auto at = static_cast<std::size_t>(found - done.gpuPassMs.begin());
            placeNewUpTo(at);
            // Never moves back, so a new pass already placed is not placed twice.
            next = std::max(next, at + 1);
            added = found->second;
        }
        merged.emplace_back(pass, weightedMean(milliseconds, added, repeats));
    }
    placeNewUpTo(done.gpuPassMs.size());
    into.gpuPassMs = std::move(merged);
}

// Each of done's lists becomes one more repeat; the counts are not needed.
void appendRepeats(CombinationResult& into, const CombinationResult& done, const RepeatsMerged&)
{
    for (const std::vector<double>& repeat : done.repeatFrameMilliseconds)
        into.repeatFrameMilliseconds.push_back(repeat);
}

namespace {

ReportJson derivedJson(const FigureSubject& subject, const ReportFigure& row)
{
    // The plain function is used when set; otherwise an absent optional writes null here and an
    // empty CSV field below.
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

} // namespace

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

// No key and no JSON writer: the row shows only as a CSV cell.
ReportFigure fitColumn(std::optional<double> (*figure)(const CombinationFigures&))
{
    ReportFigure row;
    row.cell = &derivedCell;
    row.maybe = figure;
    return row;
}

std::optional<ScalingFit> fitted(const CombinationFigures& figures)
{
    // A fit the scaling refused counts as absent, the same as no scaling points.
    if (figures.scaling && figures.scaling->fitted)
        return figures.scaling;
    return std::nullopt;
}

ReportFigure runColumn(const char* name, int columnPlace, FigureText text)
{
    ReportFigure row;
    row.cell = text;
    // The CSV format is left to csv's default.
    return row.csv(name, columnPlace);
}

} // namespace figureKinds
