#pragma once
// The commands of velmora-bench once its window or surface is made: the
// sweep, the validation and the comparison of two runs, and what they share.

#include "measure/BenchOptions.h"
#include "measure/BenchReport.h"

#include <string>
#include <vector>

class SceneHost;

// --compare OLD NEW: no window.
int compareCommand(const BenchOptions& options);
// The sweep, or a child's part of it; the exit status.
int sweepCommand(SceneHost& host, const BenchOptions& options, int width, int height);
// --validate, a reference run (--frames-out), or a child's part of either.
int validateCommand(SceneHost& host, const BenchOptions& options, int width, int height);

bool readWholeFile(const std::string& path, std::string& text);
// Says why on standard error when the file cannot be written.
bool writeWholeFile(const std::string& path, const std::string& text);

// glGetString's text, empty when the driver gives none.
std::string glText(unsigned int name);

// The chosen combinations this host cannot draw at all, each with why; they
// are reported as such instead of being left out unsaid.
std::vector<CombinationResult> unsupportedOnThisHost(SceneHost& host, const BenchOptions& options);
