#pragma once
// The frame-time plot: median frame time per combination with p5-p95
// whiskers, grouped by caching method, drawn by gnuplot.

#include "measure/BenchReport.h"

#include <string>

// The data file gnuplot reads: one line per combination, grouped by
// caching method with a blank line between groups.
std::string plotDataText(const BenchReport& report);

// The gnuplot script that reads dataFile and writes pngFile.
std::string plotScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile);

// Writes the data and script beside pngFile and runs gnuplot on them
// (no shell). Returns false and sets error when gnuplot is missing or fails.
bool drawPlot(const BenchReport& report, const std::string& pngFile, std::string& error);
