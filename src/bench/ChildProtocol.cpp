/*
 * Reads and writes the files a parent and its child processes share, each named from the child's
 * results prefix: progress lines, the results JSON, left-out units, fault names, reference frames
 * and trace events. A child learns its prefix, first unit, planted fault, part and frames
 * directory from environment variables and reads the parent's left-out units from the prefix's
 * ".skip" file. Progress is appended and flushed line by line, so a child that crashes or hangs
 * still leaves the units it began, and readChildProgress recovers the unfinished one. injectFault
 * and alterFrame plant a crash, hang, spin or changed frame in units whose names match a filter.
 */
#include "bench/ChildProtocol.h"

#include "bench/BenchCombinations.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A file that cannot be opened reads as empty and gives no lines.
std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream text(readChildFile(path));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

// KEY<TAB>VALUE lines; the value is after the last tab.
std::vector<std::pair<std::string, std::string>> tabRows(const std::vector<std::string>& lines, std::size_t from = 0)
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (std::size_t i = from; i < lines.size(); ++i) {
        // The last tab splits the line, so a key may hold tabs: "a\tb\tc" gives key "a\tb" and
        // value "c". Lines without a tab are dropped.
        const std::size_t tab = lines[i].rfind('\t');
        if (tab != std::string::npos)
            rows.emplace_back(lines[i].substr(0, tab), lines[i].substr(tab + 1));
    }
    return rows;
}

template <typename Rows> void writeTabRows(std::ofstream& out, const Rows& rows)
{
    for (const auto& [key, value] : rows)
        out << key << "\t" << value << "\n";
}

// strtoul reads the leading digits from start: in "begin 3\twalk" from 6 it gives 3, and with no
// digits there 0.
std::size_t numberAfter(const std::string& line, std::size_t start)
{
    return static_cast<std::size_t>(std::strtoul(line.c_str() + start, nullptr, 10));
}

} // namespace

std::optional<BenchChild> benchChildFromEnvironment()
{
    const char* prefix = std::getenv(childPrefixVariable);
    // An unset or empty prefix means this process is not a child.
    if (prefix == nullptr || *prefix == '\0')
        return std::nullopt;
    BenchChild child;
    child.resultsPrefix = prefix;
    if (const char* from = std::getenv(childFromVariable))
        child.from = static_cast<std::size_t>(std::strtoul(from, nullptr, 10));
    // The units the parent listed through writeLeftOutUnits for this prefix; with no ".skip" file,
    // none.
    child.leftOut = readLeftOutUnits(child.resultsPrefix);
    if (const char* fault = std::getenv(childFaultVariable))
        child.fault = fault;
    if (const char* part = std::getenv(childPartVariable); part != nullptr && *part != '\0')
        child.part = part;
    if (const char* frames = std::getenv(childFramesVariable))
        child.framesDirectory = frames;
    return child;
}

bool runningAsBenchChild()
{
    // Only whether the variable is set counts here, not whether it is empty.
    return std::getenv(childPrefixVariable) != nullptr;
}

std::string readChildFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ChildProgress::ChildProgress(const BenchChild* child)
{
    // Without a child the stream stays closed and every progress line is dropped. Opening in
    // append mode keeps the lines already in the file.
    if (child != nullptr)
        out.open(child->resultsPrefix + ".progress", std::ios::app);
}

void ChildProgress::count(std::size_t units)
{
    line("count " + std::to_string(units));
}

void ChildProgress::begin(std::size_t position, const std::string& name)
{
    line("begin " + std::to_string(position) + "\t" + name);
}

void ChildProgress::done(std::size_t position)
{
    line("done " + std::to_string(position));
}

void ChildProgress::heartbeat()
{
    // Writes at most one "." per 500 ms after the last line of any kind.
    if (out.is_open() && Clock::now() - last > std::chrono::milliseconds(500))
        line(".");
}

void ChildProgress::line(const std::string& text)
{
    // The flush after each line leaves it in the file even if the child dies right after.
    if (out.is_open())
        out << text << "\n" << std::flush;
    last = Clock::now();
}

ChildProgressLog readChildProgress(const std::string& text)
{
    ChildProgressLog log;
    std::istringstream lines(text);
    // The last "begin" not followed by a "done" stays unfinished: "begin 4\twalk" alone leaves
    // unit 4, "walk", unfinished, and a later "done" clears it whatever its number.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("count ", 0) == 0) {
            log.count = numberAfter(line, 6);
        } else if (line.rfind("begin ", 0) == 0) {
            // A line cut short by the child's end has no tab yet: begun,
            // but not yet named.
            const std::size_t tab = line.find('\t');
            log.unfinished = numberAfter(line, 6);
            log.unfinishedName = tab == std::string::npos ? "" : line.substr(tab + 1);
            if (tab != std::string::npos)
                log.begun.emplace_back(*log.unfinished, log.unfinishedName);
        } else if (line.rfind("done ", 0) == 0) {
            log.unfinished.reset();
            log.anyDone = true;
        }
    }
    return log;
}

void writeChildResults(const BenchChild& child, const std::string& text)
{
    const std::string path = child.resultsPrefix + ".json";
    {
        // The braces close and flush the stream before the rename puts the whole text at the
        // results path.
        std::ofstream out(path + ".new");
        out << text;
    }
    std::rename((path + ".new").c_str(), path.c_str());
}

void writeLeftOutUnits(const std::string& prefix, const std::vector<LeftOutUnit>& units)
{
    std::ofstream out(prefix + ".skip");
    writeTabRows(out, units);
}

std::vector<LeftOutUnit> readLeftOutUnits(const std::string& prefix)
{
    // A unit's name has no tab; its status follows the first.
    std::vector<LeftOutUnit> units;
    for (const std::string& line : fileLines(prefix + ".skip")) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos)
            units.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return units;
}

void writeFaultNames(const std::string& prefix, const std::vector<std::string>& names)
{
    std::ofstream out(prefix + ".faults");
    for (const std::string& name : names)
        out << name << "\n";
}

std::vector<std::string> readFaultNames(const std::string& prefix)
{
    return fileLines(prefix + ".faults");
}

void writeReferenceFiles(const std::string& prefix, const ReferenceFiles& reference)
{
    // The driver and renderer take the first two lines and the KEY<TAB>FILE rows follow; the
    // spoiled rows go to a second file. readReferenceFiles needs both first lines.
    std::ofstream files(prefix + ".reference");
    files << reference.driver << "\n" << reference.renderer << "\n";
    writeTabRows(files, reference.files);
    std::ofstream spoiled(prefix + ".reference-spoiled");
    writeTabRows(spoiled, reference.spoiled);
}

std::optional<ReferenceFiles> readReferenceFiles(const std::string& prefix)
{
    const std::vector<std::string> lines = fileLines(prefix + ".reference");
    if (lines.size() < 2)
        return std::nullopt;
    ReferenceFiles reference;
    reference.driver = lines[0];
    reference.renderer = lines[1];
    // A key given twice keeps its last file.
    for (auto& [key, file] : tabRows(lines, 2))
        reference.files[key] = file;
    for (auto& [key, fault] : tabRows(fileLines(prefix + ".reference-spoiled")))
        reference.spoiled[key] = fault;
    return reference;
}

void appendTraceEvents(const BenchChild& child, const std::vector<std::string>& events)
{
    // Appended, so events of every call and every child of this prefix collect in one file.
    std::ofstream out(child.resultsPrefix + ".trace", std::ios::app);
    for (const std::string& line : events)
        out << line << "\n";
}

std::vector<std::string> readTraceEvents(const std::string& prefix)
{
    return fileLines(prefix + ".trace");
}

void injectFault(const BenchChild* child, const std::string& unitName)
{
    if (child == nullptr || child->fault.empty())
        return;
    // The fault reads "KIND:FILTER": "crash:keys walk" raises SIGSEGV in units matching the filter
    // "keys walk". Without a colon, or with any other kind, nothing happens here.
    const std::size_t colon = child->fault.find(':');
    const std::string kind = child->fault.substr(0, colon);
    if (colon == std::string::npos || !matchesFilter(unitName, child->fault.substr(colon + 1)))
        return;
    if (kind == "crash")
        std::raise(SIGSEGV);
    if (kind == "hang")
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    // A frame that never ends but keeps the processor busy, as a very slow
    // setting does.
    if (kind == "spin")
        for (volatile unsigned long turns = 0;; turns = turns + 1) { }
}

bool frameAlterationPlanted(const BenchChild& child, const std::string& combinationName)
{
    const std::string kind = "alter:";
    // Only a fault beginning with "alter:" counts, with the rest as the filter on the combination
    // name.
    return child.fault.rfind(kind, 0) == 0 && matchesFilter(combinationName, child.fault.substr(kind.size()));
}

void alterFrame(std::vector<std::uint8_t>& rgba)
{
    // Every seventh pixel, counted from the first (0, 7, 14 and so on), is set to magenta with its
    // alpha kept, and the loop stops where a whole pixel no longer fits.
    for (std::size_t pixel = 0; pixel + 4 <= rgba.size(); pixel += 7 * 4) {
        rgba[pixel] = 255;
        rgba[pixel + 1] = 0;
        rgba[pixel + 2] = 255;
    }
}
