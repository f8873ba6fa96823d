/*
 * Turns a BenchReport into gnuplot data and scripts for three charts and draws them: median frame
 * time bars with p5-p95 whiskers per test and caching method, stacked GPU time per pass, and frame
 * time against window pixels with fitted lines. Each public drawer first checks there is something
 * to plot, then hands its data text and a script-making function to drawWithGnuplot. That function
 * writes plot.dat and plot.gp into a fresh temporary directory, spawns gnuplot on them and copies
 * the image to the requested file. The script makers take the data and image paths as arguments
 * because those paths exist only once the work directory is made. All three charts take their
 * colours from the shared methodColours table.
 */
#include "measure/BenchPlot.h"

#include "measure/TextTable.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawnp below is passed this, so gnuplot inherits the program's environment, PATH included.
extern char** environ;

namespace {

// Bars of one test and one caching method, in the order of their first
// combination; test 1's draw paths are caching methods of their own.
struct PlotGroup {
    int test;
    std::string cachingMethod;
    // Pointers into report.combinations: valid only while the report lives and its vector is not
    // resized.
    std::vector<const CombinationResult*> combinations;
};

// Groups are keyed by (test, cachingMethod) with a linear search, so a later combination joins an
// earlier group even when others came between; e.g. A(1,x), B(1,y), C(1,x) give [(1,x): A, C] then
// [(1,y): B].
std::vector<PlotGroup> plotGroups(const BenchReport& report)
{
    std::vector<PlotGroup> groups;
    for (const CombinationResult& result : report.combinations) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const PlotGroup& g) {
            return g.test == result.test && g.cachingMethod == result.cachingMethod;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), PlotGroup{result.test, result.cachingMethod, {}});
        group->combinations.push_back(&result);
    }
    return groups;
}

// The caching methods in order of appearance: one colour each, the same in
// every test.
std::vector<std::string> cachingMethods(const std::vector<PlotGroup>& groups)
{
    // The index in this list picks the colour, so a method keeps one colour across tests.
    std::vector<std::string> methods;
    for (const PlotGroup& group : groups)
        if (std::find(methods.begin(), methods.end(), group.cachingMethod) == methods.end())
            methods.push_back(group.cachingMethod);
    return methods;
}

// gnuplot reads a double-quoted data string up to the next quote, with no
// escapes.
std::string dataLabel(const CombinationResult& result)
{
    // Double quotes become single quotes because gnuplot ends the data string at the next double
    // quote and has no escape.
    std::string label = std::to_string(result.test) + ": " + singleLine(result.name);
    std::replace(label.begin(), label.end(), '"', '\'');
    return "\"" + label + "\"";
}

// A gnuplot single-quoted string: no escapes, a quote written twice.
std::string scriptString(const std::string& text)
{
    std::string quoted = "'";
    for (char c : singleLine(text)) {
        // Doubling is gnuplot's only way to put a quote inside a single-quoted string: it's
        // becomes 'it''s'.
        if (c == '\'')
            quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

bool isSvgName(const std::string& file)
{
    // A name shorter than four characters cannot end in ".svg".
    if (file.size() < 4)
        return false;
    std::string extension = file.substr(file.size() - 4);
    // Compared case-insensitively, so "PLOT.SVG" also selects the svg terminal.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".svg";
}

// The terminal line of every plot: the kind of image follows the name.
std::string terminalLine(const std::string& imageFile, std::size_t width, std::size_t height)
{
    // The svg terminal is given a white background explicitly; every other name gets a pngcairo
    // PNG.
    return isSvgName(imageFile)
               ? formatText("set terminal svg noenhanced size %zu,%zu font 'sans,9' background rgb 'white'\n", width,
                            height)
               : formatText("set terminal pngcairo noenhanced size %zu,%zu font 'sans,9'\n", width, height);
}

bool hasFrameTimes(const CombinationResult& result)
{
    // Frames in any one repeat are enough to give the combination a bar.
    for (const std::vector<double>& repeat : result.repeatFrameMilliseconds)
        if (!repeat.empty())
            return true;
    return false;
}

// Ten colours; callers take the index modulo the count, so an eleventh method or pass reuses the
// first colour.
const char* const methodColours[]
    = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

} // namespace

std::string plotDataText(const BenchReport& report)
{
    // Each data line holds x, the quoted label, then p50, p5 and p95, matching the script's
    // columns 1 to 5.
    std::string text = "# x, combination, p50, p5 and p95 frame time in ms\n";
    // x counts a slot per combination plus one gap per group: groups of 2 and 3 get x 0, 1 and 3,
    // 4, 5. plotScriptText repeats this numbering for its labels and xrange.
    int x = 0;
    bool first = true;
    for (const PlotGroup& group : plotGroups(report)) {
        // A blank line ends a gnuplot data block: one block per group.
        if (!first)
            text += "\n";
        first = false;
        text += "# test " + std::to_string(group.test) + ": " + singleLine(group.cachingMethod) + "\n";
        for (const CombinationResult* result : group.combinations) {
            text += formatText("%d ", x++) + dataLabel(*result);
            // NaN leaves the slot empty for its label: a zero would read as
            // a frame that took no time, and has no place on a log axis.
            if (!hasFrameTimes(*result)) {
                text += " NaN NaN NaN\n";
                continue;
            }
            // The three figures come from the summary over all frames of the combination.
            FrameTimeSummary summary = figuresOf(*result).all;
            text += formatText(" %.6g %.6g %.6g\n", summary.p50, summary.p5, summary.p95);
        }
        ++x; // an empty slot between groups
    }
    return text;
}

// A log axis is used when the widest whisker spans more than a factor ten, e.g. smallest p5 2 ms
// and largest p95 25 ms (25 > 20).
bool plotUsesLogAxis(const BenchReport& report)
{
    double shortest = 0.0;
    double longest = 0.0;
    bool any = false;
    for (const CombinationResult& result : report.combinations) {
        if (!hasFrameTimes(result))
            continue;
        const FrameTimeSummary summary = figuresOf(result).all;
        // The first combination with frames seeds both extremes; combinations without frames are
        // ignored, and with none the axis stays linear.
        shortest = any ? std::min(shortest, summary.p5) : summary.p5;
        longest = any ? std::max(longest, summary.p95) : summary.p95;
        any = true;
    }
    // shortest must be positive, since zero has no place on a log axis.
    return any && shortest > 0.0 && longest > 10.0 * shortest;
}

std::string plotStatusLabel(const std::string& status)
{
    // The signal says which crash; elsewhere the detail after ':' or '('
    // is the table's to give.
    if (status.rfind("crashed", 0) == 0)
        return singleLine(status);
    // Cuts at the first ':' or " (", whichever comes first; with neither, min is npos and the
    // whole status stays. "timed out: 12 s" gives "timed out", and an empty status gives an empty
    // label, for which no label is drawn.
    std::string label = status.substr(0, std::min(status.find(':'), status.find(" (")));
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return singleLine(label);
}

std::string plotScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile)
{
    std::vector<PlotGroup> groups = plotGroups(report);
    std::vector<std::string> methods = cachingMethods(groups);
    // One slot per bar plus one gap per group, the same count as plotDataText's x values; the
    // xrange [-1:slots] leaves a margin on both sides.
    std::size_t slots = report.combinations.size() + groups.size();
    std::size_t longestLabel = 0;
    for (const CombinationResult& result : report.combinations)
        longestLabel = std::max(longestLabel, displayWidth(dataLabel(result)));
    // Room for every bar and every rotated label, within what cairo draws.
    std::size_t width = std::clamp<std::size_t>(200 + 14 * slots, 1600, 30000);
    // The height grows 6 pixels per character of the longest label, since labels are drawn
    // rotated.
    std::size_t height = std::clamp<std::size_t>(500 + 6 * longestLabel, 900, 4000);

    std::string script;
    script += terminalLine(pngFile, width, height);
    script += "set output " + scriptString(pngFile) + "\n";
    script += "set title "
              + scriptString("velmora-bench median frame time with p5-p95 whiskers: " + report.driver.renderer) + "\n";
    script += "set ylabel 'frame time (ms)'\n";
    if (plotUsesLogAxis(report)) {
        script += "set logscale y 10\n";
        // With a log axis gnuplot chooses both ends, because the linear branch's floor of 0 is
        // impossible there.
        script += "set yrange [*:*]\n";
    } else {
        script += "set yrange [0:*]\n";
    }
    // A combination that was not measured has a label in its slot, at the
    // foot of the plot whatever the axis; its x is its data line's.
    int x = 0;
    int labelNumber = 0;
    for (const PlotGroup& group : groups) {
        for (const CombinationResult* result : group.combinations) {
            const std::string label = plotStatusLabel(result->status);
            if (!label.empty())
                script += formatText("set label %d ", ++labelNumber) + scriptString(label)
                          + formatText(" at %d, graph 0.02 rotate by 90 left front tc rgb '#d62728'\n", x);
            ++x;
        }
        ++x; // the empty slot between groups
    }
    script += formatText("set xrange [-1:%zu]\n", slots);
    script += "set xtics rotate by 90 right nomirror\n";
    script += "set grid ytics\n";
    script += "set key outside right top\n";
    script += "set style fill solid 0.6 border -1\n";
    script += "set datafile commentschars '#'\n";
    script += "plot";
    // A method is named in the key only on its first group; later groups of the same method draw
    // with notitle.
    std::vector<bool> titled(methods.size(), false);
    for (std::size_t block = 0; block < groups.size(); ++block) {
        // Always found, since methods was built from these same groups.
        std::size_t method = static_cast<std::size_t>(
            std::find(methods.begin(), methods.end(), groups[block].cachingMethod) - methods.begin());
        const char* colour = methodColours[method % (sizeof(methodColours) / sizeof(methodColours[0]))];
        // Columns: x, p50 (box), p5 and p95 (whisker), box width, label.
        script += formatText("%s %s every :::%zu::%zu using 1:3:4:5:(0.8):xtic(2) with boxerrorbars lc rgb '%s' ",
                             block == 0 ? "" : ", \\\n    ", block == 0 ? scriptString(dataFile).c_str() : "''", block,
                             block, colour);
        if (titled[method]) {
            script += "notitle";
        } else {
            script += "title " + scriptString(methods[method]);
            titled[method] = true;
        }
    }
    return script + "\n";
}

namespace {

std::string firstLineOf(const std::filesystem::path& file)
{
    // The first line with text, leading spaces and tabs removed, to quote gnuplot's message; an
    // unreadable or blank file gives "".
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t") != std::string::npos)
            return singleLine(line.substr(line.find_first_not_of(" \t")));
    return "";
}

// The stream is checked after close, so a failed open, write or flush all return false.
bool writeFile(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

// Runs gnuplot on the script without a shell, its output into logFile.
bool runGnuplot(const std::filesystem::path& script, const std::filesystem::path& logFile, std::string& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // gnuplot reads no terminal input; its stdout goes to a new log file, mode 0600, truncated.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the stdout open: stderr is made a copy of the already opened log, so both
    // streams land in one file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = "gnuplot";
    std::string scriptArgument = script.string();
    char* argv[] = {program.data(), scriptArgument.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp searches PATH and returns an error number instead of setting errno; ENOENT
    // means no gnuplot was found.
    int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = spawned == ENOENT ? "gnuplot is not installed (Debian package gnuplot-nox)"
                                  : "cannot start gnuplot: " + std::string(std::strerror(spawned));
        return false;
    }
    int status = 0;
    // A wait interrupted by a signal is retried; any other failure gives up with errno's message.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "cannot wait for gnuplot: " + std::string(std::strerror(errno));
            return false;
        }
    }
    // Only a normal exit with status 0 counts; a signal death is reported as "signal N", followed
    // by the first line gnuplot logged.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    std::string reason = WIFEXITED(status) ? formatText("exit status %d", WEXITSTATUS(status))
                                           : formatText("signal %d", WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    std::string said = firstLineOf(logFile);
    error = "gnuplot failed with " + reason + (said.empty() ? "" : ": " + said);
    return false;
}

// A private directory for the data, the script and gnuplot's own PNG: the
// script then names only files we chose, whatever the user's file name
// holds (quotes, line breaks), and the result is copied there at the end.
std::filesystem::path makeWorkDirectory(std::string& error)
{
    std::error_code ignored;
    // The error_code form cannot throw; a failure leaves base empty and falls back to /tmp.
    std::string base = std::filesystem::temp_directory_path(ignored).string();
    // The work path is written into the script, so a base that singleLine would alter or that
    // holds a single quote is replaced by /tmp.
    if (base.empty() || singleLine(base) != base || base.find('\'') != std::string::npos)
        base = "/tmp";
    std::string pattern = base + "/velmora-plot-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the directory with mode 0700; the returned
    // pattern is the created path.
    if (!mkdtemp(pattern.data())) {
        error = "cannot create a directory in " + base + ": " + std::strerror(errno);
        // An empty path is the failure signal; error already says why.
        return {};
    }
    return pattern;
}

// Writes the data and the script that scriptFor makes for the data and
// image files in a private directory, runs gnuplot and copies the image to
// pngFile.
bool drawWithGnuplot(const std::string& dataText,
                     const std::function<std::string(const std::string&, const std::string&)>& scriptFor,
                     const std::string& pngFile, std::string& error)
{
    std::filesystem::path work = makeWorkDirectory(error);
    if (work.empty())
        return false;
    const std::filesystem::path data = work / "plot.dat";
    const std::filesystem::path script = work / "plot.gp";
    // gnuplot's image takes the target's kind, which the script reads from its name.
    const std::filesystem::path image = work / (isSvgName(pngFile) ? "plot.svg" : "plot.png");
    bool drawn = false;
    if (!writeFile(data, dataText) || !writeFile(script, scriptFor(data.string(), image.string()))) {
        error = "cannot write the plot files in " + work.string();
    } else if (runGnuplot(script, work / "gnuplot.log", error)) {
        std::error_code failure;
        // gnuplot can exit with status 0 and still leave no image, so the file must exist, be
        // regular and be non-empty.
        if (!std::filesystem::is_regular_file(image, failure) || std::filesystem::file_size(image, failure) == 0) {
            error = "gnuplot wrote no image";
        } else {
            std::filesystem::copy_file(image, pngFile, std::filesystem::copy_options::overwrite_existing, failure);
            if (failure)
                error = "cannot write " + pngFile + ": " + failure.message();
            else
                drawn = true;
        }
    }
    // The work directory is removed on every path, success or failure, and a removal error is
    // ignored.
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return drawn;
}

} // namespace

bool drawPlot(const BenchReport& report, const std::string& pngFile, std::string& error)
{
    // Cleared first, so a true return always leaves error empty.
    error.clear();
    if (report.combinations.empty()) {
        error = "nothing to plot: the report has no combinations";
        return false;
    }
    // The lambda captures report by reference; it runs inside this call only, while report is
    // alive.
    return drawWithGnuplot(
        plotDataText(report),
        [&](const std::string& data, const std::string& image) { return plotScriptText(report, data, image); }, pngFile,
        error);
}

namespace {

// The combinations with per-pass GPU times, and every pass they name.
std::vector<const CombinationResult*> passCombinations(const BenchReport& report)
{
    // Only combinations with per-pass GPU times get a stacked bar.
    std::vector<const CombinationResult*> combinations;
    for (const CombinationResult& result : report.combinations)
        if (!result.gpuPassMs.empty())
            combinations.push_back(&result);
    return combinations;
}

// Pass names in order of first appearance over all combinations; this order fixes the data columns
// and the series.
std::vector<std::string> passNames(const BenchReport& report)
{
    std::vector<std::string> names;
    for (const CombinationResult& result : report.combinations)
        for (const auto& pass : result.gpuPassMs)
            if (std::find(names.begin(), names.end(), pass.first) == names.end())
                names.push_back(pass.first);
    return names;
}

const std::size_t colourCount = sizeof(methodColours) / sizeof(methodColours[0]);

} // namespace

std::string gpuPassDataText(const BenchReport& report)
{
    std::vector<std::string> names = passNames(report);
    // The header lists the pass names in column order; the first follows the colon after a space,
    // the rest after commas, told apart by comparing addresses with names.data().
    std::string text = "# combination, then GPU ms per frame of each pass:";
    for (const std::string& name : names)
        text += (&name == names.data() ? " " : ", ") + singleLine(name);
    text += "\n";
    for (const CombinationResult* result : passCombinations(report)) {
        text += dataLabel(*result);
        for (const std::string& name : names) {
            // Every combination gets every column, with 0 for a pass it does not name, so the
            // stacked rows stay aligned; entries with the same name add up.
            double milliseconds = 0.0; // a pass not drawn
            for (const auto& pass : result->gpuPassMs)
                if (pass.first == name)
                    milliseconds += pass.second;
            text += formatText(" %.6g", milliseconds);
        }
        text += "\n";
    }
    return text;
}

std::string gpuPassScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile)
{
    std::vector<const CombinationResult*> combinations = passCombinations(report);
    std::vector<std::string> names = passNames(report);
    std::size_t longestLabel = 0;
    for (const CombinationResult* result : combinations)
        longestLabel = std::max(longestLabel, displayWidth(dataLabel(*result)));
    // 24 pixels per bar, from at least 800 to at most 30000.
    std::size_t width = std::clamp<std::size_t>(300 + 24 * combinations.size(), 800, 30000);
    std::size_t height = std::clamp<std::size_t>(500 + 6 * longestLabel, 700, 4000);

    std::string script;
    script += terminalLine(pngFile, width, height);
    script += "set output " + scriptString(pngFile) + "\n";
    script += "set title " + scriptString("velmora-bench GPU time per pass: " + report.driver.renderer) + "\n";
    script += "set ylabel 'GPU time per frame (ms)'\n";
    script += "set yrange [0:*]\n";
    script += "set style data histograms\n";
    script += "set style histogram rowstacked\n";
    script += "set style fill solid 0.8 border -1\n";
    script += "set boxwidth 0.8\n";
    script += "set xtics rotate by 90 right nomirror\n";
    script += "set grid ytics\n";
    script += "set key outside right top\n";
    script += "set datafile commentschars '#'\n";
    script += "plot";
    // One rowstacked series per pass; only the first carries xtic(1), so the labels are set once.
    for (std::size_t pass = 0; pass < names.size(); ++pass) {
        // Column 1 is the label; pass k is column k + 2.
        script += formatText("%s %s using %zu%s lc rgb '%s' title ", pass == 0 ? "" : ", \\\n   ",
                             pass == 0 ? scriptString(dataFile).c_str() : "''", pass + 2, pass == 0 ? ":xtic(1)" : "",
                             methodColours[pass % colourCount])
                  + scriptString(names[pass]);
    }
    return script + "\n";
}

bool writeGpuPassPlot(const BenchReport& report, const std::string& pngFile, std::string& error)
{
    error.clear();
    if (passCombinations(report).empty()) {
        error = "nothing to plot: no combination has GPU times per pass";
        return false;
    }
    return drawWithGnuplot(
        gpuPassDataText(report),
        [&](const std::string& data, const std::string& image) { return gpuPassScriptText(report, data, image); },
        pngFile, error);
}

namespace {

struct FittedCombination {
    const CombinationResult* result;
    ScalingFit fit;
};

// Only combinations whose scaling figures exist and report a successful fit are drawn.
std::vector<FittedCombination> fittedCombinations(const BenchReport& report)
{
    std::vector<FittedCombination> fitted;
    for (const CombinationResult& result : report.combinations) {
        std::optional<ScalingFit> fit = figuresOf(result).scaling;
        if (fit && fit->fitted)
            fitted.push_back({&result, *fit});
    }
    return fitted;
}

// Point shapes that tell apart combinations whose colours repeat.
const int pointTypes[] = {7, 5, 9, 11, 13};

} // namespace

std::string scalingDataText(const BenchReport& report)
{
    // Per combination two gnuplot indexes, points and then line; with two blank lines between
    // them, combination k holds indexes 2k and 2k + 1.
    std::string text = "# per combination: its points, then its fitted line; megapixels and ms\n";
    bool first = true;
    for (const FittedCombination& combination : fittedCombinations(report)) {
        // Two blank lines start a gnuplot index.
        if (!first)
            text += "\n\n";
        first = false;
        text += "# " + dataLabel(*combination.result) + " points\n";
        double largest = 0.0;
        for (const ScalingPoint& point : combination.result->scalingPoints) {
            // Pixels are written in millions, the unit of the fit's slope.
            text += formatText("%.6g %.6g\n", point.pixels / 1e6, point.milliseconds);
            largest = std::max(largest, point.pixels / 1e6);
        }
        const ScalingFit& fit = combination.fit;
        text += "\n\n# " + dataLabel(*combination.result) + " line\n";
        // The line runs from x = 0 to the largest measured size: with 2 ms fixed, 3 ms per Mpixel
        // and 1536 x 864 (1.327 Mpixel), its points are (0, 2) and (1.327, 5.98).
        text += formatText("0 %.6g\n%.6g %.6g\n", fit.fixedMilliseconds, largest,
                           fit.fixedMilliseconds + fit.millisecondsPerMegapixel * largest);
    }
    return text;
}

std::string scalingScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile)
{
    std::vector<FittedCombination> fitted = fittedCombinations(report);
    // The key below the plot: a line per combination.
    std::size_t height = std::clamp<std::size_t>(700 + 16 * fitted.size(), 800, 4000);

    std::string script;
    script += terminalLine(pngFile, 1200, height);
    script += "set output " + scriptString(pngFile) + "\n";
    script += "set title "
              + scriptString("velmora-bench frame time against window pixels, with least-squares lines: "
                             + report.driver.renderer)
              + "\n";
    script += "set xlabel 'window pixels (millions)'\n";
    script += "set ylabel 'frame time (ms)'\n";
    script += "set xrange [0:*]\n";
    script += "set yrange [0:*]\n";
    script += "set grid\n";
    script += "set key below\n";
    script += "set datafile commentschars '#'\n";
    script += "plot";
    for (std::size_t k = 0; k < fitted.size(); ++k) {
        const FittedCombination& combination = fitted[k];
        const char* colour = methodColours[k % colourCount];
        // e.g. k = 12 takes colour 2 and the second point shape.
        int pointType = pointTypes[(k / colourCount) % (sizeof(pointTypes) / sizeof(pointTypes[0]))];
        std::string title = std::to_string(combination.result->test) + ": " + combination.result->name
                            + formatText(" (%.2f ms + %.2f ms/Mpixel, ", combination.fit.fixedMilliseconds,
                                         combination.fit.millisecondsPerMegapixel)
                            + combination.fit.verdict + ")";
        // Index 2k holds the points, 2k + 1 the line.
        script += formatText("%s %s index %zu with points pt %d lc rgb '%s' title ", k == 0 ? "" : ", \\\n   ",
                             k == 0 ? scriptString(dataFile).c_str() : "''", 2 * k, pointType, colour)
                  + scriptString(title);
        // The fitted line takes its points' colour and stays out of the key, whose entry already
        // holds the fit figures.
        script += formatText(", \\\n    '' index %zu with lines lc rgb '%s' notitle", 2 * k + 1, colour);
    }
    return script + "\n";
}

bool writeScalingPlot(const BenchReport& report, const std::string& pngFile, std::string& error)
{
    error.clear();
    // With no fitted combination there is neither data nor a series, so gnuplot is not run.
    if (fittedCombinations(report).empty()) {
        error = "nothing to plot: no combination has a scaling fit";
        return false;
    }
    return drawWithGnuplot(
        scalingDataText(report),
        [&](const std::string& data, const std::string& image) { return scalingScriptText(report, data, image); },
        pngFile, error);
}
