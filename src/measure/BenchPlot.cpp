#include "measure/BenchPlot.h"

#include "measure/TextTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Bars of one test and one caching method, in the order of their first
// combination; test 1's draw paths are caching methods of their own.
struct PlotGroup {
    int test;
    std::string cachingMethod;
    std::vector<const CombinationResult*> combinations;
};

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
    std::string label = std::to_string(result.test) + ": " + singleLine(result.name);
    std::replace(label.begin(), label.end(), '"', '\'');
    return "\"" + label + "\"";
}

// A gnuplot single-quoted string: no escapes, a quote written twice.
std::string scriptString(const std::string& text)
{
    std::string quoted = "'";
    for (char c : singleLine(text)) {
        if (c == '\'')
            quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

const char* const methodColours[]
    = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

} // namespace

std::string plotDataText(const BenchReport& report)
{
    std::string text = "# x, combination, p50, p5 and p95 frame time in ms\n";
    int x = 0;
    bool first = true;
    for (const PlotGroup& group : plotGroups(report)) {
        // A blank line ends a gnuplot data block: one block per group.
        if (!first)
            text += "\n";
        first = false;
        text += "# test " + std::to_string(group.test) + ": " + singleLine(group.cachingMethod) + "\n";
        for (const CombinationResult* result : group.combinations) {
            FrameTimeSummary summary = figuresOf(*result).all;
            text += formatText("%d ", x++) + dataLabel(*result)
                    + formatText(" %.6g %.6g %.6g\n", summary.p50, summary.p5, summary.p95);
        }
        ++x; // an empty slot between groups
    }
    return text;
}

std::string plotScriptText(const BenchReport& report, const std::string& dataFile, const std::string& pngFile)
{
    std::vector<PlotGroup> groups = plotGroups(report);
    std::vector<std::string> methods = cachingMethods(groups);
    std::size_t slots = report.combinations.size() + groups.size();
    std::size_t longestLabel = 0;
    for (const CombinationResult& result : report.combinations)
        longestLabel = std::max(longestLabel, displayWidth(dataLabel(result)));
    // Room for every bar and every rotated label, within what cairo draws.
    std::size_t width = std::clamp<std::size_t>(200 + 14 * slots, 1600, 30000);
    std::size_t height = std::clamp<std::size_t>(500 + 6 * longestLabel, 900, 4000);

    std::string script;
    script += formatText("set terminal pngcairo noenhanced size %zu,%zu font 'sans,9'\n", width, height);
    script += "set output " + scriptString(pngFile) + "\n";
    script += "set title "
              + scriptString("velmora-bench median frame time with p5-p95 whiskers: " + report.driver.renderer) + "\n";
    script += "set ylabel 'frame time (ms)'\n";
    script += "set yrange [0:*]\n";
    script += formatText("set xrange [-1:%zu]\n", slots);
    script += "set xtics rotate by 90 right nomirror\n";
    script += "set grid ytics\n";
    script += "set key outside right top\n";
    script += "set style fill solid 0.6 border -1\n";
    script += "set datafile commentschars '#'\n";
    script += "plot";
    std::vector<bool> titled(methods.size(), false);
    for (std::size_t block = 0; block < groups.size(); ++block) {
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
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.find_first_not_of(" \t") != std::string::npos)
            return singleLine(line.substr(line.find_first_not_of(" \t")));
    return "";
}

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
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string program = "gnuplot";
    std::string scriptArgument = script.string();
    char* argv[] = {program.data(), scriptArgument.data(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawnp(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = spawned == ENOENT ? "gnuplot is not installed (Debian package gnuplot-nox)"
                                  : "cannot start gnuplot: " + std::string(std::strerror(spawned));
        return false;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            error = "cannot wait for gnuplot: " + std::string(std::strerror(errno));
            return false;
        }
    }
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
    std::string base = std::filesystem::temp_directory_path(ignored).string();
    if (base.empty() || singleLine(base) != base || base.find('\'') != std::string::npos)
        base = "/tmp";
    std::string pattern = base + "/velmora-plot-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "cannot create a directory in " + base + ": " + std::strerror(errno);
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
    const std::filesystem::path image = work / "plot.png";
    bool drawn = false;
    if (!writeFile(data, dataText) || !writeFile(script, scriptFor(data.string(), image.string()))) {
        error = "cannot write the plot files in " + work.string();
    } else if (runGnuplot(script, work / "gnuplot.log", error)) {
        std::error_code failure;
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
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return drawn;
}

} // namespace

bool drawPlot(const BenchReport& report, const std::string& pngFile, std::string& error)
{
    error.clear();
    if (report.combinations.empty()) {
        error = "nothing to plot: the report has no combinations";
        return false;
    }
    return drawWithGnuplot(
        plotDataText(report),
        [&](const std::string& data, const std::string& image) { return plotScriptText(report, data, image); }, pngFile,
        error);
}
