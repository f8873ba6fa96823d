#pragma once
// The parts every report page shares: the document around the content
// (inline style and script only, so that the page opens from the file
// system with no network), sortable data tables and small inline SVGs.

#include <optional>
#include <string>
#include <utility>
#include <vector>

// "<!DOCTYPE html>" up to the text filter: pageKind is the body's data-page
// ("sweep", "validate", "compare").
std::string pageStart(const std::string& pageKind, const std::string& title);
// The sorting and filtering script and the document's end.
std::string pageEnd();

// A table cell: data-key, the raw value sorting reads (none: the row sorts
// last), the shown content as HTML (already escaped) and an extra class.
struct PageCell {
    std::string key;
    std::optional<std::string> value;
    std::string html;
    std::string cssClass;
};

// A cell whose value and shown text are the same plain text.
PageCell textCell(const std::string& key, const std::string& text);
// A number: data-value as the JSON report holds it, shown with format.
PageCell numberCell(const std::string& key, double value, const char* format);

struct PageColumn {
    std::string key;
    std::string heading;
};

// <table class="data CLASSES" ATTRIBUTES><thead>...</thead><tbody>
std::string tableStart(const std::string& classes, const std::vector<PageColumn>& columns,
                       const std::string& attributes = "");
std::string tableEnd();
// <tr class="row CLASSES" ATTRIBUTES> and its cells; attributes as made by
// htmlAttribute.
std::string tableRow(const std::string& classes, const std::string& attributes, const std::vector<PageCell>& cells);

// <dl> of term and plain-text description pairs.
std::string descriptionList(const std::vector<std::pair<std::string, std::string>>& entries);

// One bar per frame time in order, the tallest at scaleMilliseconds, so
// that strips sharing a scale compare by eye.
std::string frameStripSvg(const std::vector<double>& milliseconds, double scaleMilliseconds);
