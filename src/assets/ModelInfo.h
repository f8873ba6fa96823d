#pragma once
// velmora-modelinfo: loads model files exactly as the Model Loader Tests
// scene does (same import, arrays, messages, statistics and log files), but
// without a window, and prints what the scene would draw.

#include "assets/ModelArrays.h"

#include <string>
#include <vector>

// The closing summary: totals, the box of the last successful load, and the
// centre and scale the scene would use.
std::string modelSummaryText(const ModelArrays& model, int filesLoaded, int filesFailed);

// Loads every file in order into model, as the scene does with a model
// list, then prints the summary. The caller owns the arrays, so that the
// program can leave them to the system at exit. Exit status: 0 when every
// file loaded, 1 when any failed, 2 (after the usage text on standard
// error) when no file was given.
int runModelInfo(const std::vector<std::string>& files, ModelArrays& model);
