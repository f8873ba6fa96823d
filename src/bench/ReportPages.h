#pragma once
// --html DIR: where the pages go and the pictures beside them, and the
// writing of each command's page (DIR/index.html).

#include "measure/BenchCompare.h"
#include "measure/BenchOptions.h"
#include "measure/BenchReport.h"

#include <filesystem>
#include <iosfwd>
#include <string>

struct ValidationReport;

// The command line as a shell would take it back: arguments with spaces
// or quotes in single quotes.
std::string commandLineText(int argc, char* argv[]);

// Creates the page's directory and its parents, and points what the page
// shows inside it: a sweep's screenshots into DIR/shots unless
// --screenshots names a place, a validation's mismatch images into DIR
// unless --output-dir does. False with a one-line reason.
bool prepareHtmlDirectory(BenchOptions& options, std::string& error);

// Each writes DIR/index.html, copying a sweep's screenshots into DIR when
// they lie elsewhere; false with a line on errors.
bool writeSweepPage(const BenchOptions& options, const BenchReport& report, int exitStatus,
                    std::filesystem::file_time_type since, std::ostream& errors);
bool writeComparePage(const BenchOptions& options, const Comparison& comparison, int exitStatus, std::ostream& errors);
bool writeValidationPage(const BenchOptions& options, const ValidationReport& report,
                         const std::vector<std::string>& summaryLines, int width, int height, int exitStatus,
                         std::ostream& errors);
