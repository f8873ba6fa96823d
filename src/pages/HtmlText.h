#pragma once
// Text made safe for an HTML page, and numbers written as the JSON report
// writes them, so that a page's data-value and the report's figure are the
// same characters.

#include <optional>
#include <string>

// & < > " and ' as entities: safe both as element text and inside a quoted
// attribute value.
std::string htmlEscaped(const std::string& text);

// The number as the JSON report holds it (shortest text that reads back to
// the same double).
std::string jsonNumberText(double value);

// An attribute, name="escaped value", with a space before it; nothing for
// no value.
std::string htmlAttribute(const char* name, const std::optional<std::string>& value);
