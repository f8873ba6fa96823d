#pragma once
// --screenshots: the names of a sweep's pictures, and the contact sheets
// the sweep's parent makes of them.

#include "measure/BenchReport.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// DIR/testN-NAME.png, NAME as fileNamePart makes it of the combination's name.
std::string screenshotPath(const std::string& directory, int test, const std::string& combinationName);

// DIR/testN-contact-sheet.png
std::string contactSheetPath(const std::string& directory, int test);

// Creates directory and its parents where missing; false with a one-line
// reason.
bool makeScreenshotDirectory(const std::string& directory, std::string& error);

// A contact sheet of each test's combinations in report: a combination's
// screenshot when it has no status and its file was written after since
// (an older one is another run's), otherwise its status. False, with a line
// on errors for each, when a screenshot or a sheet is missing.
bool writeContactSheets(const BenchReport& report, const std::vector<int>& tests, const std::string& directory,
                        std::filesystem::file_time_type since, std::ostream& errors);
