#pragma once
// Fixed-width text tables for the report and the comparison: each column as
// wide as its widest cell, counted in characters rather than bytes so that
// UTF-8 names and the en dash keep the columns straight.

#include <cstddef>
#include <string>
#include <vector>

// printf into a std::string.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Characters of a UTF-8 text (bytes that do not continue a sequence).
std::size_t displayWidth(const std::string& text);

// Control characters (line breaks, tabs) as spaces, so that a driver
// message cannot break a row.
std::string singleLine(std::string text);

class TextTable {
public:
    // One flag per column: true for right-aligned (numbers).
    explicit TextTable(std::vector<bool> rightAligned);

    void addRow(std::vector<std::string> cells);
    // A line printed as it is, between rows, not counted in the widths.
    void addLine(std::string line);

    std::string text() const;

private:
    struct Entry {
        std::vector<std::string> cells;
        std::string line;
        bool isRow;
    };
    std::vector<bool> rightAligned_;
    std::vector<Entry> entries_;
};
