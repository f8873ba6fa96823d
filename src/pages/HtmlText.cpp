/*
 * Escapes text for HTML and writes numbers through ReportJson, so a page's data-value has the same
 * characters as the report's figure.
 */
#include "pages/HtmlText.h"

#include "measure/ReportFigures.h"

std::string htmlEscaped(const std::string& text)
{
    std::string escaped;
    // The escaped text is at least as long as the input.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string jsonNumberText(double value)
{
    return ReportJson(value).dump();
}

std::string htmlAttribute(const char* name, const std::optional<std::string>& value)
{
    return value ? std::string(" ") + name + "=\"" + htmlEscaped(*value) + "\"" : std::string();
}
