#pragma once
// The plots, drawn by gnuplot: median frame time per combination with
// p5-p95 whiskers, grouped by caching method; GPU time per pass stacked per
// combination; frame time against window pixels with the fitted lines.

#include "measure/BenchReport.h"

#include <string>

// The data file gnuplot reads: one line per combination, grouped by
// caching method with a blank line between groups; a combination without
// frame times has NaN figures, an empty slot its status labels.
std::string plotDataText(const BenchReport& report);

// True when the measured frame times (p5 to p95 whiskers) span more than
// 10 times: a linear axis would flatten the fast combinations to nothing.
bool plotUsesLogAxis(const BenchReport& report);

// The short label a combination's status puts on the plot: "too slow",
// "timed out", "crashed: SIGSEGV", "not supported on this host"; empty
// for a combination measured normally.
std::string plotStatusLabel(const std::string& status);

// The gnuplot script that reads dataFile and writes pngFile: SVG when its
// name ends in ".svg" (any case), PNG otherwise.
std::string plotScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile);

// Writes the data and script beside pngFile and runs gnuplot on them
// (no shell). Returns false and sets error when gnuplot is missing or fails.
bool drawPlot(const BenchReport& report, const std::string& pngFile, std::string& error);

// GPU time per pass: one row per combination with per-pass times, one
// column per pass (in order of first appearance, 0 where a combination did
// not draw it).
std::string gpuPassDataText(const BenchReport& report);
std::string gpuPassScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile);

// A stacked bar per combination with per-pass GPU times, one colour per
// pass. Refuses, setting error, when no combination has them.
bool writeGpuPassPlot(const BenchReport& report, const std::string& pngFile, std::string& error);

// Frame time against window pixels: for each combination with a scaling
// fit, a data block of its points (megapixels, ms) and one of its fitted
// line from no pixels to the largest size, where the line meets the axis
// at the fixed part.
std::string scalingDataText(const BenchReport& report);
std::string scalingScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile);

// Points and fitted line per combination, one colour each. Refuses, setting
// error, when no combination has a scaling fit.
bool writeScalingPlot(const BenchReport& report, const std::string& pngFile, std::string& error);
