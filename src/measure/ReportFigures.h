#pragma once
// Every figure of a combination as one row: its key in the JSON report, its
// CSV column, its column or line in the table, how it reads back and how
// the repeats of a combination merge into it. The writers and the reader
// loop over these rows; a new figure is a row here and the place that
// measures it.

#include "measure/BenchReport.h"
#include "measure/JsonFields.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

using ReportJson = nlohmann::ordered_json;

extern const char* const reportProgramName;
const char* vsyncText(bool vsyncOff);

// What a row's writers look at: the run, the combination and its derived
// figures.
struct FigureSubject {
    const BenchReport& report;
    const CombinationResult& result;
    const CombinationFigures& figures;
};

// The report's table blocks (see reportTableText).
enum class TableBlock { none, figures, time };

// How a combination already merged and one more child's report of it
// combine (see mergeRepeats).
struct RepeatsMerged {
    std::size_t before = 0; // repeats merged so far
    std::size_t added = 0; // repeats the child brings
};

struct ReportFigure;
using FigureJson = ReportJson (*)(const FigureSubject&, const ReportFigure&);
using FigureText = std::string (*)(const FigureSubject&, const ReportFigure&);
using FigureRead = void (*)(FieldReader&, const ReportFigure&, CombinationResult&);
using FigureMerge = void (*)(CombinationResult& into, const CombinationResult& done, const RepeatsMerged&);
using FigureMeasured = bool (*)(const CombinationResult&);

struct ReportFigure {
    // The key in a combination's JSON object, in the order of the rows;
    // none for a column only in the CSV (the run's description, the parts
    // of the scaling fit).
    const char* key = nullptr;
    FigureJson json = nullptr;
    // The CSV column and its place among the columns: the later ones go at
    // the end, so that older readers find theirs where they were.
    const char* column = nullptr;
    int place = -1;
    const char* csvFormat = nullptr;
    FigureText cell = nullptr;
    // The table: a column (with a heading) or a line under the row, placed
    // in its block's order.
    TableBlock block = TableBlock::none;
    int tablePlace = -1;
    const char* heading = nullptr;
    FigureText shown = nullptr;
    // A stored figure reads back and merges across repeats; a derived one
    // does neither. Later ones are absent from older reports.
    FigureRead read = nullptr;
    bool later = false;
    FigureMerge merge = nullptr;
    // Whether the run measured a stored figure for the combination; the
    // figures of the "where the time goes" block (timeFigure) decide
    // whether the table has that block.
    FigureMeasured measured = nullptr;
    bool timeFigure = false;
    // For a derived figure: the figure.
    double (*number)(const CombinationFigures&) = nullptr;
    std::optional<double> (*maybe)(const CombinationFigures&) = nullptr;

    ReportFigure& csv(const char* name, int columnPlace, const char* format = nullptr);
    ReportFigure& tableColumn(TableBlock where, int placeInBlock, const char* columnHeading, FigureText text);
    ReportFigure& tableLine(TableBlock where, int placeInBlock, FigureText text);
    ReportFigure& addedLater();
    ReportFigure& ofTimeBlock();
};

// Every row, in the order of a combination's JSON object.
const std::vector<ReportFigure>& reportFigures();
// The CSV's columns in their order.
std::vector<const ReportFigure*> csvColumnsInOrder();
// A block's columns and lines in their order.
std::vector<const ReportFigure*> tableEntries(TableBlock block);
