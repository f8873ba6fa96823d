#pragma once
// Work split into units (combinations, key sequences) done by a run of
// child processes, each this program again, that a driver crash or hang
// costs one unit: a child that dies, or whose progress file stops growing
// for idleSeconds, is recorded for the unit it was on, and a new child
// goes on with the next unit. The child's side is in ChildProtocol.h.

#include "measure/BenchOptions.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RestartingChildren {
    std::vector<std::string> arguments;
    // Child N's files are STEM-cN.*; the child finds its prefix and first
    // unit in the environment (childPrefixVariable, childFromVariable).
    std::string prefixStem;
    std::vector<std::pair<std::string, std::string>> environment;
    double idleSeconds = 0.0;
    // Before its first line: building the scene may take longer.
    double startSeconds = 0.0;
    // Writes the files a child reads, before it starts.
    std::function<void(const std::string& prefix)> beforeChild;
    // Each unit a child begins: its position (from 0), the unit count, its name.
    std::function<void(std::size_t position, std::size_t count, const std::string& name)> begun;
    // Reads what a child wrote, after it ended however it ended.
    std::function<void(const std::string& prefix)> afterChild;
    // A unit whose child crashed, hung, exited or was stopped while still
    // drawing a slow frame: its name and how ("crashed: SIGSEGV", "timed
    // out", "too slow: no frame in 10 s, still drawing"); name is empty
    // when the child ended outside any unit (in its own set-up), and the
    // run stops there.
    std::function<void(const std::string& name, const std::string& status)> failed;
};

// Runs children until one finishes the last unit; returns how many failed
// (crashed, exited or hung; one stopped while still drawing is slow, not
// failed). A stop request ends the run after the child it stops.
int runRestartingChildren(const RestartingChildren& run);

// A hang is a child that finishes no frame for this long: well above the
// frame limit, for the first frame of a combination (exempt from the limit)
// builds lists and buffers. --hang-seconds sets it.
double childIdleSeconds(const BenchOptions& options);

// How long a child may take to its first line: building the scene (the
// dragon's import) comes first.
double childStartSeconds(const BenchOptions& options);

// The status of a unit whose child passed the idle limit while it still
// used the processor: "too slow: no frame in 10 s, still drawing".
std::string tooSlowStillDrawingText(double idleSeconds);
// Whether a unit's status is that one: the settings' own slowness, not a
// fault of the method or the driver.
bool tooSlowStillDrawing(const std::string& status);

// The options that choose and set up the combinations (filter, skips, LOD,
// level, slices, model) and where they are drawn (platform, device), for a
// child that must draw the same ones in the same way.
void appendCombinationArguments(const BenchOptions& options, std::vector<std::string>& arguments);
