/*
 * Splits text by alternating find_first_not_of and find_first_of, so runs of delimiters yield
 * nothing.
 */
#include "platform/Tokenize.h"

void tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& pieces)
{
    std::string::size_type start = text.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        const std::string::size_type end = text.find_first_of(delimiters, start);
        // The last piece runs to the end: "a,,b" with "," gives "a" and "b".
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = text.find_first_not_of(delimiters, end);
    }
}
