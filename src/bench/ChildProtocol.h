#pragma once
// How a child process of velmora-bench (this program again, drawing some
// units of a sweep or a validation) and its parent talk: through the
// environment and through files beside the child's prefix, each with one
// writer and one reader here.
//   PREFIX.progress  the child's progress: "count N", "begin K<TAB>NAME" and
//                    "done K" around each unit K (from 0), "." now and then
//   PREFIX.json      the child's results so far, replaced whole
//   PREFIX.skip      units the child leaves out: NAME<TAB>STATUS (for a key
//                    validation child, the combinations too slow for the
//                    driver, whose settings its sequences stay out of)
//   PREFIX.faults    the driver's faults, by name, one a line
//   PREFIX.reference the reference's driver and renderer, then KEY<TAB>FILE
//   PREFIX.reference-spoiled  KEY<TAB>FAULT
//   PREFIX.trace     the child's trace events, one JSON object a line
//   PREFIX.findings  what a validation child found, as text
//   PREFIX.out       the child's standard output and error

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The environment a child reads: where it writes, where it starts, what
// it does, where it keeps frames.
constexpr const char* childPrefixVariable = "VELMORA_BENCH_CHILD";
constexpr const char* childFromVariable = "VELMORA_BENCH_CHILD_FROM";
// "sweep" (or unset), "combinations" or "keys" (validation).
constexpr const char* childPartVariable = "VELMORA_BENCH_CHILD_PART";
// Where a validation child keeps the frames later methods are compared
// with, shared by the children of one test.
constexpr const char* childFramesVariable = "VELMORA_BENCH_CHILD_FRAMES";
// Test seam, read by children only: "crash:TEXT", "hang:TEXT", "spin:TEXT"
// or "alter:TEXT".
constexpr const char* childFaultVariable = "VELMORA_BENCH_FAULT";

// A unit left out by a child, and why: "crashed: SIGSEGV".
using LeftOutUnit = std::pair<std::string, std::string>;

// A sweep or validation run as a child process of the one that isolates
// the driver: it writes its results so far to resultsPrefix.json after each
// unit (combination, key sequence) and its progress to
// resultsPrefix.progress.
struct BenchChild {
    std::string resultsPrefix;
    // "sweep", or the validation's "combinations" or "keys".
    std::string part = "sweep";
    // Units before this position (from 0) are left to earlier children;
    // the named combinations (crashed, hung or too slow before: name and
    // status) are left out, and so are their settings under other methods.
    std::size_t from = 0;
    std::vector<LeftOutUnit> leftOut;
    // Validation: where each method's frame of a settings is kept until
    // the parent judges the settings (KeptFrames), and where the key
    // validation keeps the frames of a key sequence.
    std::string framesDirectory;
    // Test seam: "crash:TEXT", "hang:TEXT" or "spin:TEXT" makes the first
    // unit whose name contains TEXT raise SIGSEGV, never finish while
    // waiting, or never finish while computing (a key sequence's runs are
    // named like "USE_VBOS / keys walk"). "alter:TEXT" changes some pixels
    // of the validation frame of the first combination whose name contains
    // TEXT, so that its method disagrees with the others.
    std::string fault;
};

// The child's side: its instructions from the environment, or nothing when
// this process is not a child of a sweep or a validation.
std::optional<BenchChild> benchChildFromEnvironment();

// Whether this process is such a child.
bool runningAsBenchChild();

// The whole of a file a child wrote; empty when there is none (yet).
std::string readChildFile(const std::string& path);

// The child's progress file, written as it goes so that the parent tells
// a slow frame from a hang. Without a child, nothing is written.
class ChildProgress {
public:
    explicit ChildProgress(const BenchChild* child);
    void count(std::size_t units);
    void begin(std::size_t position, const std::string& name);
    void done(std::size_t position);
    // A "." when nothing was written for half a second.
    void heartbeat();

private:
    void line(const std::string& text);
    std::ofstream out;
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
};

// What a progress file says.
struct ChildProgressLog {
    std::size_t count = 0; // of the last "count" line
    // Every unit begun, in order: position and name.
    std::vector<std::pair<std::size_t, std::string>> begun;
    // The unit begun last and not done, if any.
    std::optional<std::size_t> unfinished;
    std::string unfinishedName;
    bool anyDone = false;
};
ChildProgressLog readChildProgress(const std::string& text);

// The child's results so far, replaced whole, so that a crash leaves the
// last complete ones.
void writeChildResults(const BenchChild& child, const std::string& text);

// PREFIX.skip.
void writeLeftOutUnits(const std::string& prefix, const std::vector<LeftOutUnit>& units);
std::vector<LeftOutUnit> readLeftOutUnits(const std::string& prefix);

// PREFIX.faults: names only, the child finds the faults by name.
void writeFaultNames(const std::string& prefix, const std::vector<std::string>& names);
std::vector<std::string> readFaultNames(const std::string& prefix);

// PREFIX.reference and PREFIX.reference-spoiled: the reference's frames by
// "test N NAME", and the combinations a fault of the reference spoils.
struct ReferenceFiles {
    std::string driver;
    std::string renderer;
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> spoiled;
};
void writeReferenceFiles(const std::string& prefix, const ReferenceFiles& reference);
// Nothing when the parent had no reference.
std::optional<ReferenceFiles> readReferenceFiles(const std::string& prefix);

// PREFIX.trace: appended per combination, so that a child killed later
// keeps what it traced before.
void appendTraceEvents(const BenchChild& child, const std::vector<std::string>& events);
std::vector<std::string> readTraceEvents(const std::string& prefix);

// The test seam of the isolation tests: a crash or a hang in the unit
// named, as a faulty driver would cause.
void injectFault(const BenchChild* child, const std::string& unitName);

// The "alter:TEXT" seam: whether the child is to change the frame of the
// combination named, and the change (every seventh pixel made magenta, a
// difference no tolerance passes).
bool frameAlterationPlanted(const BenchChild& child, const std::string& combinationName);
void alterFrame(std::vector<std::uint8_t>& rgba);
