/*
 * Lays out fixed-width text tables and provides the text helpers they and the report use.
 * TextTable gathers rows of cells and free lines in order. Column widths are worked out only in
 * text(), from the rows alone, so a row added last still widens the ones above it.
 */
#include "measure/TextTable.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <utility>

std::string formatText(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list copy;
    va_copy(copy, arguments);
    // A null buffer only measures. The copy is needed because a va_list that vsnprintf has used
    // cannot be used again. A zero or negative length (an encoding failure) gives an empty string.
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // The extra byte holds the terminating null that vsnprintf writes; the second resize drops
        // it.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&text[0], text.size(), format, arguments);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(arguments);
    return text;
}

std::size_t displayWidth(const std::string& text)
{
    // Counts every byte not of the form 10xxxxxx: "é" (two bytes) and an en dash (three bytes)
    // each count as 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string singleLine(std::string text)
{
    // UTF-8 bytes of a multi-byte character are 0x80 or above after the cast, so they are never
    // replaced.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

TextTable::TextTable(std::vector<bool> rightAligned)
    : rightAligned_(std::move(rightAligned))
{
}

void TextTable::addRow(std::vector<std::string> cells)
{
    // Short rows get empty cells and long rows are cut to the column count, so text() can index
    // every column.
    cells.resize(rightAligned_.size());
    entries_.push_back({std::move(cells), {}, true});
}

void TextTable::addLine(std::string line)
{
    entries_.push_back({{}, std::move(line), false});
}

std::string TextTable::text() const
{
    std::vector<std::size_t> widths(rightAligned_.size(), 0);
    for (const Entry& entry : entries_)
        if (entry.isRow)
            for (std::size_t column = 0; column < widths.size(); ++column)
                widths[column] = std::max(widths[column], displayWidth(entry.cells[column]));
    std::string text;
    for (const Entry& entry : entries_) {
        if (!entry.isRow) {
            text += entry.line + "\n";
            continue;
        }
        std::string row;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            const std::string& cell = entry.cells[column];
            // Widths are the maximum over all rows, so this never goes negative.
            std::string padding(widths[column] - displayWidth(cell), ' ');
            if (column > 0)
                row += "  ";
            row += rightAligned_[column] ? padding + cell : cell + padding;
        }
        // No trailing blanks after a left-aligned last column.
        row.erase(row.find_last_not_of(' ') + 1);
        text += row + "\n";
    }
    return text;
}
