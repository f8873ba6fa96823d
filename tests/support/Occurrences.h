#pragma once
// Counting a piece of text in a program's output or a written page.

#include <cstddef>
#include <string>

// How many times piece occurs in text, overlapping occurrences included.
inline std::size_t occurrences(const std::string& text, const std::string& piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}
