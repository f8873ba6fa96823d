/*
 * Builds the --html page for each command and places its pictures where the page can reach them.
 * prepareHtmlDirectory runs first: it creates the directory and, when the options left the
 * defaults, points a sweep's screenshots or a validation's images into it, so those pictures
 * usually already lie inside. Each write*Page fills a page description and hands its HTML to
 * writePage, which writes DIR/index.html. Pictures go through pictureFromPage, which gives a
 * relative path for files inside the directory and copies the others into a subfolder. The sweep
 * page takes only screenshots written since the run began, so leftovers from an earlier run in the
 * same directory are not shown.
 */
#include "bench/ReportPages.h"

#include "bench/BenchCommands.h"
#include "bench/Screenshots.h"
#include "bench/ValidationPage.h"
#include "bench/ValidationReport.h"
#include "pages/ComparePage.h"
#include "pages/SweepPage.h"

#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>

namespace fs = std::filesystem;

namespace {

const char* const pageFileName = "index.html";
// Subfolder of the page's directory for a sweep's screenshots: the default --screenshots place set
// by prepareHtmlDirectory, and where freshPicture's pictures from elsewhere are copied.
const char* const shotsFolder = "shots";

// The options' default --output-dir: a validation given no other puts its
// images beside its page.
const char* const defaultOutputDirectory = ".";

std::string nowText()
{
    // The page's date in local time with the zone's abbreviation, as year-month-day
    // hours:minutes:seconds.
    const std::time_t now = std::time(nullptr);
    char text[64] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", std::localtime(&now));
    return text;
}

// A picture's path from the page: as it lies when inside the page's
// directory, else copied into folder there. Empty when it cannot be shown.
std::string pictureFromPage(const std::string& pageDirectory, const std::string& file, const char* folder,
                            std::ostream& errors)
{
    // One error_code serves every filesystem call below, so none of them throws; a missing file
    // gives an empty path, which callers take as nothing to show.
    std::error_code error;
    if (!fs::exists(file, error))
        return "";
    // Both paths are made canonical before relative, so links and . or .. parts do not hide a file
    // inside the page's directory. Example: page /out and file /out/shots/a.png give shots/a.png;
    // file /tmp/a.png gives ../tmp/a.png, which starts with .. and falls through to the copy.
    const fs::path inside = fs::relative(fs::weakly_canonical(file, error), fs::weakly_canonical(pageDirectory, error),
                                         error);
    if (!error && !inside.empty() && inside.generic_string().rfind("..", 0) != 0)
        return inside.generic_string();
    const fs::path copies = fs::path(pageDirectory) / folder;
    const std::string name = fs::path(file).filename().string();
    fs::create_directories(copies, error);
    // overwrite_existing lets a rerun replace the copy an earlier run left in folder; the path
    // returned below is relative to the page.
    fs::copy_file(file, copies / name, fs::copy_options::overwrite_existing, error);
    if (error) {
        errors << "velmora-bench: cannot copy " << file << " beside the page: " << error.message() << "\n";
        return "";
    }
    return std::string(folder) + "/" + name;
}

// A sweep's picture only when this run wrote it: an older one is another
// run's.
std::optional<std::string> freshPicture(const BenchOptions& options, const std::string& file,
                                        fs::file_time_type since, std::ostream& errors)
{
    std::error_code error;
    // A present file written before since is treated like a missing one, so a reused screenshots
    // directory shows only this run's pictures; since already carries the caller's second of
    // slack.
    if (!fs::exists(file, error) || fs::last_write_time(file, error) < since)
        return std::nullopt;
    const std::string source = pictureFromPage(options.htmlDirectory, file, shotsFolder, errors);
    return source.empty() ? std::nullopt : std::optional<std::string>(source);
}

bool writePage(const BenchOptions& options, const std::string& html, std::ostream& errors)
{
    const std::string path = (fs::path(options.htmlDirectory) / pageFileName).string();
    if (writeWholeFile(path, html))
        return true;
    errors << "velmora-bench: cannot write the page " << path << "\n";
    return false;
}

} // namespace

// Arguments made only of letters, digits and - _ = . / , : + @ % stay bare; any other, including
// an empty one, goes in single quotes, with each quote inside written as close, escaped quote,
// reopen. Example: it's becomes 'it'\''s'.
std::string commandLineText(int argc, char* argv[])
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool plain = !argument.empty()
                           && argument.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                         "0123456789-_=./,:+@%")
                                  == std::string::npos;
        std::string quoted;
        if (plain) {
            quoted = argument;
        } else {
            quoted = "'";
            for (char c : argument)
                quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
            quoted += "'";
        }
        // Arguments are joined by single spaces, with none before the first.
        line += (line.empty() ? "" : " ") + quoted;
    }
    return line;
}

bool prepareHtmlDirectory(BenchOptions& options, std::string& error)
{
    // Listing the keys draws nothing and makes no page.
    if (options.htmlDirectory.empty() || options.mode == BenchMode::ListKeys)
        return true;
    std::error_code failure;
    fs::create_directories(options.htmlDirectory, failure);
    // The is_directory check also covers a name that exists but is not a directory; with no error
    // code set, that is the reason given.
    if (failure || !fs::is_directory(options.htmlDirectory)) {
        error = "cannot make the page's directory " + options.htmlDirectory + ": "
                + (failure ? failure.message() : std::string("not a directory"));
        return false;
    }
    // Only a sweep without --screenshots gets DIR/shots; a place given explicitly is kept, and its
    // pictures are copied in later by pictureFromPage.
    if (options.mode == BenchMode::Sweep && options.screenshotsDirectory.empty())
        options.screenshotsDirectory = (fs::path(options.htmlDirectory) / shotsFolder).string();
    // Compared as text with the default ".", so an explicit --output-dir . counts as none given.
    if (options.mode == BenchMode::Validate && options.outputDirectory == defaultOutputDirectory)
        options.outputDirectory = options.htmlDirectory;
    return true;
}

bool writeSweepPage(const BenchOptions& options, const BenchReport& report, int exitStatus, fs::file_time_type since,
                    std::ostream& errors)
{
    SweepPage page;
    page.report = &report;
    page.commandLine = options.commandLine;
    page.date = nowText();
    page.exitStatus = exitStatus;
    const int reportStatus = sweepExitStatus(report);
    // The reason follows exitStatus first and the report second: a nonzero status with a report
    // that has no crash, hang or error is put down to an output or a child process.
    page.exitReason = exitStatus == 0 ? "no combination crashed, hung or had OpenGL errors"
                      : reportStatus != 0
                          ? "a combination crashed, hung or had OpenGL errors"
                          : "an output could not be written or a child process failed";
    // A second's slack: file times may be coarser than the clock.
    since -= std::chrono::seconds(1);
    // Screenshots and sheets are looked for only when a directory is set; a combination with a
    // status has no picture and is skipped.
    if (!options.screenshotsDirectory.empty()) {
        for (const CombinationResult& result : report.combinations) {
            if (!result.status.empty())
                continue;
            if (const std::optional<std::string> shot = freshPicture(
                    options, screenshotPath(options.screenshotsDirectory, result.test, result.name), since, errors))
                page.screenshots[{result.test, result.name}] = *shot;
        }
        // A test whose sheet was not written this run gets no entry in contactSheets.
        for (int test : options.tests)
            if (const std::optional<std::string> sheet
                = freshPicture(options, contactSheetPath(options.screenshotsDirectory, test), since, errors))
                page.contactSheets[test] = *sheet;
    }
    return writePage(options, sweepPageHtml(page), errors);
}

bool writeComparePage(const BenchOptions& options, const Comparison& comparison, int exitStatus, std::ostream& errors)
{
    return writePage(options, comparePageHtml(comparison, options.commandLine, exitStatus), errors);
}

bool writeValidationPage(const BenchOptions& options, const ValidationReport& report,
                         const std::vector<std::string>& summaryLines, int width, int height, int exitStatus,
                         std::ostream& errors)
{
    ValidationPage page;
    page.report = &report;
    page.summaryLines = summaryLines;
    page.commandLine = options.commandLine;
    page.date = nowText();
    page.width = width;
    page.height = height;
    // A run without --seed shows seed 0.
    page.seed = options.seed ? *options.seed : 0;
    page.exitStatus = exitStatus;
    // The lambda holds references to options and errors, so it is used within validationPageHtml
    // below; images outside the page's directory are copied into its mismatches folder.
    page.pictureSource = [&](const std::string& file) {
        return pictureFromPage(options.htmlDirectory, file, "mismatches", errors);
    };
    return writePage(options, validationPageHtml(page), errors);
}
