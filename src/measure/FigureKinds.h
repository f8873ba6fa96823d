#pragma once
// The kinds of report figures: how a figure kept in CombinationResult is
// written, read back and merged by its type, and the figures derived from
// it. ReportFigures.cpp builds its rows from these.

#include "measure/ReportFigures.h"
#include "measure/TextTable.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace figureKinds {

using PassTimes = std::vector<std::pair<std::string, double>>;
using RepeatTimes = std::vector<std::vector<double>>;

template <auto Member>
using MemberType = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<CombinationResult&>().*Member)>>;

template <typename T, typename U>
constexpr bool isA = std::is_same_v<T, U>;

// A figure the run did not measure, in the table.
extern const char* const noFigure;

// Counts per second with a unit that keeps three or four digits: a cube's
// thousands and a model's millions both stay readable.
std::string rateText(double perSecond);
// Bytes with a binary unit.
std::string bytesText(double bytes);
std::string shareText(const std::optional<double>& share);
// Empty in the CSV for a figure that was not measured.
std::string optionalField(const char* format, const std::optional<double>& value);

void readRepeats(FieldReader& fields, const char* key, RepeatTimes& target);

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

double weightedMean(double mean, double added, const RepeatsMerged& repeats);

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
void passMeansOfRepeats(CombinationResult& into, const CombinationResult& done, const RepeatsMerged& repeats);
void appendRepeats(CombinationResult& into, const CombinationResult& done, const RepeatsMerged&);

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

// A figure worked out from the stored ones by figuresOf.
ReportFigure derived(const char* key, double (*figure)(const CombinationFigures&));
ReportFigure derived(const char* key, std::optional<double> (*figure)(const CombinationFigures&));
// A part of the scaling fit, only in the CSV, empty unless fitted.
ReportFigure fitColumn(std::optional<double> (*figure)(const CombinationFigures&));
std::optional<ScalingFit> fitted(const CombinationFigures& figures);

template <double ScalingFit::*Part>
std::optional<double> fitPart(const CombinationFigures& figures)
{
    if (std::optional<ScalingFit> fit = fitted(figures))
        return (*fit).*Part;
    return std::nullopt;
}

// A column of the run's description, repeated on every row.
ReportFigure runColumn(const char* name, int columnPlace, FigureText text);

} // namespace figureKinds
