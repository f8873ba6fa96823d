#pragma once

#include <string>
#include <vector>

// Appends to pieces every maximal run of characters of text that contains
// none of the delimiter characters; empty runs are never produced.
void tokenize(const std::string& text, const std::string& delimiters, std::vector<std::string>& pieces);
