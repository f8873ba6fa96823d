#pragma once
// The comparison's report page: its warnings, a forest plot of the ratios
// with their intervals (the called changes first), the table of ratios and
// the geometric mean. Plain text out.

#include "measure/BenchCompare.h"

#include <string>

// "slower", "faster", "unchanged", "too few repeats", "not measured".
const char* verdictWord(RowVerdict verdict);

std::string comparePageHtml(const Comparison& comparison, const std::string& commandLine, int exitStatus);
