/*
 * Builds the pieces every report page shares as HTML strings, which are joined in the order
 * pageStart, content, pageEnd. pageEnd puts the script last in the body, so the filter box and the
 * tables exist when it runs. The table pieces and the script agree on markup: rows carry the class
 * row, which the filter and the sorter select, and a header's data-key is matched against the
 * cells' data-key to find the data-value a click sorts on. Text is escaped here, except cell html
 * and the attributes string, which callers pass already escaped.
 */
#include "pages/PageParts.h"

#include "pages/HtmlText.h"
#include "measure/TextTable.h"

#include <algorithm>

namespace {

// The status-, verdict- and outcome- classes are the ones pages build from a word with its spaces
// dashed, such as verdict-too-few-repeats.
const char* const pageStyle = R"(
body { font: 14px/1.4 sans-serif; margin: 1em 2em; color: #222; background: #fff; }
table.data { border-collapse: collapse; margin: 0.5em 0 1.5em; }
table.data th, table.data td { border: 1px solid #ccc; padding: 2px 6px; text-align: left; vertical-align: middle; }
table.data th[data-key] { cursor: pointer; background: #eee; }
table.data th[aria-sort=ascending]::after { content: " \25B2"; }
table.data th[aria-sort=descending]::after { content: " \25BC"; }
td[data-value] { font-variant-numeric: tabular-nums; }
.status-measured, .outcome-matches, .verdict-unchanged { background: #e4f4e4; }
.status-too-slow, .status-not-drawn, .status-not-supported, .verdict-too-few-repeats,
.verdict-not-measured { background: #f4f0d8; }
.status-crashed, .status-timed-out, .outcome-mismatch, .verdict-slower { background: #f6d4d4; }
.verdict-faster { background: #d8e6f8; }
svg.strip { background: #f6f6f6; }
svg.strip rect { fill: #4a78b0; }
img.thumbnail { max-width: 96px; }
img.contact-sheet { max-width: 100%; }
figure.mismatch { border: 1px solid #ccc; padding: 0.5em; display: inline-block; }
/* Small frames drawn larger, each pixel kept square, so that a single
   differing pixel can be seen. */
figure.mismatch img { width: 256px; max-width: 100%; margin-right: 4px; image-rendering: pixelated; }
span.swatch { display: inline-block; width: 1.5em; height: 1em; border: 1px solid #888; vertical-align: middle; }
dl { display: grid; grid-template-columns: max-content auto; gap: 2px 1em; }
dt { font-weight: bold; }
dd { margin: 0; word-break: break-all; }
#filter { margin: 0.5em 0; min-width: 20em; }
)";

// Sorts by a header's column (numbers as numbers, rows without a value
// last) and hides the rows without the filter's text; the page reads whole
// without it.
const char* const pageScript = R"(
(function () {
  var filter = document.getElementById('filter');
  if (filter) {
    filter.addEventListener('input', function () {
      var text = filter.value.toLowerCase();
      var rows = document.querySelectorAll('tr.row');
      for (var i = 0; i < rows.length; i++)
        rows[i].style.display = rows[i].textContent.toLowerCase().indexOf(text) >= 0 ? '' : 'none';
    });
  }
  function valueIn(row, key) {
    var cells = row.querySelectorAll('td[data-key]');
    for (var i = 0; i < cells.length; i++)
      if (cells[i].getAttribute('data-key') === key)
        return cells[i].hasAttribute('data-value') ? cells[i].getAttribute('data-value') : null;
    return null;
  }
  function isNumber(text) { return text.trim() !== '' && !isNaN(Number(text)); }
  function sortBy(header) {
    var table = header.closest('table');
    var key = header.getAttribute('data-key');
    var ascending = header.getAttribute('aria-sort') !== 'ascending';
    var headers = table.querySelectorAll('thead th');
    for (var i = 0; i < headers.length; i++) headers[i].removeAttribute('aria-sort');
    header.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
    var body = table.tBodies[0];
    var rows = Array.prototype.slice.call(body.querySelectorAll('tr.row'));
    var keyed = rows.map(function (row, index) { return { row: row, value: valueIn(row, key), index: index }; });
    keyed.sort(function (a, b) {
      if (a.value === null || b.value === null)
        return a.value === b.value ? a.index - b.index : (a.value === null ? 1 : -1);
      var order = isNumber(a.value) && isNumber(b.value) ? Number(a.value) - Number(b.value)
                                                         : a.value.localeCompare(b.value);
      return (ascending ? order : -order) || a.index - b.index;
    });
    keyed.forEach(function (entry) { body.appendChild(entry.row); });
  }
  var sortable = document.querySelectorAll('table.data thead th[data-key]');
  for (var i = 0; i < sortable.length; i++)
    sortable[i].addEventListener('click', function () { sortBy(this); });
})();
)";

} // namespace

std::string pageStart(const std::string& pageKind, const std::string& title)
{
    // The title is escaped for both the title element and the heading; the input's id is what the
    // script looks up.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + htmlEscaped(title)
           + "</title>\n<style>" + pageStyle + "</style>\n</head>\n<body data-page=\"" + htmlEscaped(pageKind)
           + "\">\n<h1>" + htmlEscaped(title)
           + "</h1>\n<p><label>Show rows containing <input id=\"filter\" type=\"search\"></label></p>\n";
}

std::string pageEnd()
{
    // A click sorts ascending unless that column is already ascending. Rows with no data-value
    // stay last in both directions, two values compare as numbers only when both parse, and ties
    // keep their previous order. Rows are moved within the first tbody.
    return std::string("<script>") + pageScript + "</script>\n</body>\n</html>\n";
}

PageCell textCell(const std::string& key, const std::string& text)
{
    // Empty text gives no value, so a blank text cell sorts last rather than first.
    return {key, text.empty() ? std::nullopt : std::optional<std::string>(text), htmlEscaped(text), ""};
}

PageCell numberCell(const std::string& key, double value, const char* format)
{
    // The shown text and the sort value can differ: 12.3456 with %.2f shows 12.35, while
    // data-value keeps 12.3456, so sorting uses the full number.
    return {key, jsonNumberText(value), htmlEscaped(formatText(format, value)), ""};
}

std::string tableStart(const std::string& classes, const std::vector<PageColumn>& columns,
                       const std::string& attributes)
{
    // The attributes string goes in unescaped, right after the class.
    std::string html = "<table class=\"data " + htmlEscaped(classes) + "\"" + attributes + ">\n<thead><tr>";
    // Each header's data-key must equal its cells' keys for a click on it to sort anything.
    for (const PageColumn& column : columns)
        html += "<th data-key=\"" + htmlEscaped(column.key) + "\">" + htmlEscaped(column.heading) + "</th>";
    return html + "</tr></thead>\n<tbody>\n";
}

std::string tableEnd()
{
    return "</tbody>\n</table>\n";
}

std::string tableRow(const std::string& classes, const std::string& attributes, const std::vector<PageCell>& cells)
{
    std::string html = "<tr class=\"row " + htmlEscaped(classes) + "\"" + attributes + ">";
    for (const PageCell& cell : cells) {
        // A cell with no value gets no data-value attribute at all, which the script reads as sort
        // last.
        html += "<td data-key=\"" + htmlEscaped(cell.key) + "\"" + htmlAttribute("data-value", cell.value);
        if (!cell.cssClass.empty())
            html += " class=\"" + htmlEscaped(cell.cssClass) + "\"";
        // cell.html goes in as given, so the caller must already have escaped it.
        html += ">" + cell.html + "</td>";
    }
    return html + "</tr>\n";
}

std::string descriptionList(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string html = "<dl>\n";
    for (const auto& [term, description] : entries)
        html += "<dt>" + htmlEscaped(term) + "</dt><dd>" + htmlEscaped(description) + "</dd>\n";
    return html + "</dl>\n";
}

std::string frameStripSvg(const std::vector<double>& milliseconds, double scaleMilliseconds)
{
    constexpr double height = 32.0;
    // The viewBox is at least one unit wide, so an empty list still gives a valid box;
    // preserveAspectRatio none stretches the bars over the fixed 160 by 32.
    const std::size_t bars = std::max<std::size_t>(milliseconds.size(), 1);
    std::string html = formatText("<svg class=\"strip\" xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" "
                                  "height=\"32\" viewBox=\"0 0 %zu %.0f\" preserveAspectRatio=\"none\">",
                                  bars, height);
    html += formatText("<title>%zu frames, the tallest bar %.3g ms</title>", milliseconds.size(), scaleMilliseconds);
    for (std::size_t i = 0; i < milliseconds.size(); ++i) {
        // Times above the scale are capped at full height, and a scale of zero or less draws every
        // bar flat. With a 20 ms scale, a 5 ms frame has share 0.25, a bar of 8 and a top at y 24.
        const double share = scaleMilliseconds > 0.0 ? std::clamp(milliseconds[i] / scaleMilliseconds, 0.0, 1.0) : 0.0;
        const double bar = share * height;
        html += formatText("<rect x=\"%zu\" y=\"%.3f\" width=\"1\" height=\"%.3f\"/>", i, height - bar, bar);
    }
    return html + "</svg>";
}
