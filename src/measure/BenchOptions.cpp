/*
 * Parses the bench program's command line into BenchOptions and builds its usage text, both from
 * one table of OptionRow entries that holds each option's names, value count, help text and apply
 * function. parseBenchOptions looks each argument up in the table and collects its values, either
 * inline after "=" or from the arguments that follow. It hands them to the row's apply function,
 * which checks them and stores them, and after the loop it checks which options may go together.
 * benchUsageText walks the same table, fills the @ placeholders from a default-constructed
 * BenchOptions and wraps each description. Helpers turn a platform into its name, match filters
 * ignoring case and turn a --reference driver into environment assignments.
 */
#include "measure/BenchOptions.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <sstream>

namespace {

// A whole number of plain digits (no sign, no spaces) that fits an int.
std::optional<int> wholeNumber(const std::string& text)
{
    // Empty text is refused here because the digit loop below would accept it and return 0.
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after every digit, so the long long never goes past ten times INT_MAX plus 9 and
        // cannot overflow; "2147483648" is refused at its last digit.
        if (value > INT_MAX)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

using Apply = std::optional<std::string> (*)(BenchOptions&, const std::vector<std::string>&);

// Used by the count options: the value must be plain digits that fit an int and be at least least.
// On any error target keeps its old value, and the returned text names the option and repeats the
// value.
std::optional<std::string> countOption(const char* name, int least, const std::string& value, int& target)
{
    std::optional<int> number = wholeNumber(value);
    if (!number || *number < least)
        return std::string(name) + " needs a whole number of at least " + std::to_string(least) + ", not '" + value
               + "'";
    target = *number;
    return std::nullopt;
}

// Uses the stream's default formatting, so 0.5 prints as "0.5" and 2 as "2", without trailing
// zeros; it fills the @maxframe default in the usage text.
std::string secondsText(double seconds)
{
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// A number of seconds: plain decimal digits with at most one point, above
// 0 and at most a day (strtod would take hex, exponents and "inf").
std::optional<std::string> secondsOption(const char* name, const std::string& value, double& target)
{
    // Allows only digits and points, needs at least one digit, and needs the first and last point
    // at the same place, which holds for no point or exactly one: "1.5" and "2." pass, while
    // "1.2.3", "." and "-1" fail.
    const bool plain = value.find_first_not_of("0123456789.") == std::string::npos
                       && value.find_first_of("0123456789") != std::string::npos && value.find('.') == value.rfind('.');
    double seconds = 0.0;
    if (plain) {
        std::istringstream in(value);
        in >> seconds;
    }
    // A plain value that still reads as 0, like "0.0", is refused here along with everything that
    // is not plain.
    if (!plain || seconds <= 0.0 || seconds > 86400.0)
        return std::string(name) + " needs a number of seconds above 0 and at most 86400, like 2 or 0.5, not '" + value
               + "'";
    target = seconds;
    return std::nullopt;
}

std::optional<std::string> applyTests(BenchOptions& options, const std::vector<std::string>& values)
{
    // values holds exactly one entry, because the parser checks the count before it calls apply.
    const std::string& list = values[0];
    const std::string malformed
        = "--test needs test numbers from 1 to 3 separated by commas, like 1,3, not '" + list + "'";
    std::vector<int> tests;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = list.find(',', start);
        // For the last item comma is npos and substr takes the rest. "1,,3" or a trailing comma
        // gives an empty item, which wholeNumber refuses.
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::optional<int> test = wholeNumber(item);
        if (!test || *test < 1 || *test > 3)
            return malformed;
        for (int seen : tests)
            if (seen == *test)
                return "--test lists test " + std::to_string(*test) + " twice";
        tests.push_back(*test);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // The list replaces the default only after every item has passed, so a failing --test leaves
    // options.tests as it was.
    options.tests = tests;
    return std::nullopt;
}

std::optional<std::string> applySize(BenchOptions& options, const std::vector<std::string>& values)
{
    const std::string& size = values[0];
    // The first 'x' splits the text: "640x480" gives "640" and "480". "640x480x2" leaves "480x2"
    // as the height, which fails the digit check, and text with no 'x' gives no width or height at
    // all.
    std::size_t x = size.find('x');
    std::optional<int> width = x == std::string::npos ? std::nullopt : wholeNumber(size.substr(0, x));
    std::optional<int> height = x == std::string::npos ? std::nullopt : wholeNumber(size.substr(x + 1));
    if (!width || !height || *width < 1 || *height < 1)
        return "--size needs WIDTHxHEIGHT with both at least 1, like 640x480, not '" + size + "'";
    options.width = *width;
    options.height = *height;
    return std::nullopt;
}

// Joins the default test numbers with commas for the @tests placeholder, so a default of tests 1
// and 3 prints as "1,3".
std::string defaultTests()
{
    std::string text;
    for (int test : BenchOptions().tests)
        text += (text.empty() ? "" : ",") + std::to_string(test);
    return text;
}

// One option's entry in the table that both the parser and the usage text read.
struct OptionRow {
    const char* name;
    const char* shortName; // or nullptr
    // The parser collects exactly this many values, and the usage text shows valueNames only when
    // it is above 0.
    int valueCount; // 0, 1 or 2 values after the option
    // Shown after the option name in the usage text and in the parser's "needs a value" error.
    const char* valueNames;
    // May contain @ placeholders, which benchUsageText replaces with the default values.
    const char* description;
    // Receives values that are already counted and checked to be non-empty. It returns an error
    // text, or nullopt once it has stored the option.
    Apply apply;
};

// Every option once: the parser and the usage text both read this table.
const OptionRow optionRows[] = {
    {"--help", "-h", 0, "", "show this text and exit",
     [](BenchOptions& o, const std::vector<std::string>&) -> std::optional<std::string> {
         // Setting Help makes the parser return right after this option.
         o.mode = BenchMode::Help;
         return std::nullopt;
     }},
    {"--test", nullptr, 1, "LIST", "the tests to run, comma-separated numbers from 1 to 3 (default @tests)",
     applyTests},
    {"--filter", nullptr, 1, "TEXT",
     "only combinations, and --validate's key runs (like 'USE_VBOS / keys walk'), whose name contains TEXT, ignoring "
     "case (default: all)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.filter = v[0];
         return std::nullopt;
     }},
    {"--skip", nullptr, 1, "TEXT",
     "leave out combinations and key runs whose name contains TEXT, ignoring case; may be given more than once "
     "(default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.skips.push_back(v[0]);
         return std::nullopt;
     }},
    {"--warmup", nullptr, 1, "N", "frames drawn before measuring each combination, at least 0 (default @warmup)",
     [](BenchOptions& o, const std::vector<std::string>& v) {
         // Unlike --frames, zero is allowed here, meaning no warmup frames.
         return countOption("--warmup", 0, v[0], o.warmupFrames);
     }},
    {"--frames", nullptr, 1, "N", "measured frames per combination and repeat, at least 1 (default @frames)",
     [](BenchOptions& o, const std::vector<std::string>& v) {
         return countOption("--frames", 1, v[0], o.measuredFrames);
     }},
    {"--duration", nullptr, 1, "S",
     "measure each combination for S seconds instead of a number of frames, at least one frame (default: --frames)",
     [](BenchOptions& o, const std::vector<std::string>& v) {
         return secondsOption("--duration", v[0], o.durationSeconds);
     }},
    {"--max-frame-seconds", nullptr, 1, "S",
     "a combination with a frame after its first that takes longer is recorded as too slow and the sweep moves on "
     "(default @maxframe)",
     [](BenchOptions& o, const std::vector<std::string>& v) {
         return secondsOption("--max-frame-seconds", v[0], o.maxFrameSeconds);
     }},
    {"--scaling", nullptr, 0, "",
     "also measure each combination with 1/16 and 1/4 of the window's pixels and fit frame time = a + b x pixels: "
     "a per-frame cost that does not depend on the window (submission, vertex work), b the cost of fill",
     [](BenchOptions& o, const std::vector<std::string>&) -> std::optional<std::string> {
         o.scaling = true;
         return std::nullopt;
     }},
    {"--hang-seconds", nullptr, 1, "S",
     "a sweep's child process that finishes no frame for S seconds is killed and its combination recorded as timed "
     "out (default: 10 or five --max-frame-seconds, the larger)",
     [](BenchOptions& o, const std::vector<std::string>& v) {
         return secondsOption("--hang-seconds", v[0], o.hangSeconds);
     }},
    {"--repeats", nullptr, 1, "N", "runs of the whole sweep, interleaved, at least 1 (default @repeats)",
     [](BenchOptions& o, const std::vector<std::string>& v) { return countOption("--repeats", 1, v[0], o.repeats); }},
    {"--lod", nullptr, 0, "",
     "also the combinations with LOD (tessellation) on, and the keys with LOD on; a software driver takes seconds "
     "to minutes per such frame",
     [](BenchOptions& o, const std::vector<std::string>&) -> std::optional<std::string> {
         o.lod = true;
         return std::nullopt;
     }},
    {"--tessellation-level", nullptr, 1, "N",
     "the tessellation level of LOD combinations, 1 to 64 (default: the "
     "scene's own, 32)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         // Needs an upper bound of 64, which countOption does not check, so the range test is
         // written out here.
         std::optional<int> level = wholeNumber(v[0]);
         if (!level || *level < 1 || *level > 64)
             return "--tessellation-level needs a whole number from 1 to 64, not '" + v[0] + "'";
         o.tessellationLevel = *level;
         return std::nullopt;
     }},
    {"--slices", nullptr, 1, "N",
     "the slices and segments of test 2's superquadrics, 3 to 50 (default: the "
     "scene's own, 38)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         std::optional<int> slices = wholeNumber(v[0]);
         if (!slices || *slices < 3 || *slices > 50)
             return "--slices needs a whole number from 3 to 50, not '" + v[0] + "'";
         o.slices = *slices;
         return std::nullopt;
     }},
    {"--model", nullptr, 1, "FILE",
     "the model test 3 loads from Models/, as velmora's -model (default: the "
     "program's default model)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.modelFileName = v[0];
         return std::nullopt;
     }},
    {"--size", nullptr, 1, "WxH", "window size in pixels, like 640x480 (default: the program's own window; with --validate 384x216)", applySize},
    {"--json", nullptr, 1, "FILE", "also write every figure and the run's description as JSON (default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.jsonFile = v[0];
         return std::nullopt;
     }},
    {"--csv", nullptr, 1, "FILE", "also write one CSV row per combination (default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.csvFile = v[0];
         return std::nullopt;
     }},
    {"--plot", nullptr, 1, "FILE",
     "draw the frame times with gnuplot: SVG for a FILE ending in .svg, PNG otherwise; a log axis when the "
     "times span more than 10x (default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.plotFile = v[0];
         return std::nullopt;
     }},
    {"--junit", nullptr, 1, "FILE",
     "also write a JUnit XML file for CI: a test case per combination (and per key sequence with --validate) "
     "(default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.junitFile = v[0];
         return std::nullopt;
     }},
    {"--trace", nullptr, 1, "FILE",
     "also write the sweep's measured frames and passes as a Chrome trace-event JSON, for ui.perfetto.dev or "
     "chrome://tracing (default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.traceFile = v[0];
         return std::nullopt;
     }},
    {"--validate", nullptr, 0, "",
     "instead of measuring, render one still frame per combination and compare the caching methods pixel by "
     "pixel; then press each scene's keys under every method and compare the frame after each key",
     [](BenchOptions& o, const std::vector<std::string>&) -> std::optional<std::string> {
         o.mode = BenchMode::Validate;
         return std::nullopt;
     }},
    {"--seed", nullptr, 1, "N",
     "the seed of --validate's random walk over the keys, to repeat a run (default: from the clock, printed)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         int seed = 0;
         // The value is parsed into a local and stored only when it is valid, so a bad seed leaves
         // o.seed as it was.
         if (std::optional<std::string> error = countOption("--seed", 0, v[0], seed))
             return error;
         o.seed = seed;
         return std::nullopt;
     }},
    {"--walk", nullptr, 1, "N", "keys in --validate's random walk of each scene, at least 0 (default @walk)",
     [](BenchOptions& o, const std::vector<std::string>& v) { return countOption("--walk", 0, v[0], o.walkLength); }},
    {"--reference", nullptr, 1, "DRIVER",
     "with --validate: also draw every combination under another driver in a child process and compare each "
     "picture with it, within two levels and one pixel; DRIVER: softpipe, llvmpipe, zink or NAME=VALUE,... "
     "(default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         std::string error;
         // The driver is only checked here. The environment it yields is thrown away, and
         // o.reference keeps the text.
         if (!referenceDriverEnvironment(v[0], error))
             return error;
         o.reference = v[0];
         return std::nullopt;
     }},
    {"--frames-out", nullptr, 1, "DIR",
     "with --validate: write each combination's frame as raw RGBA into DIR with an index, as a reference run does "
     "(default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.framesOutputDirectory = v[0];
         return std::nullopt;
     }},
    {"--output-dir", nullptr, 1, "DIR", "where --validate writes the images of a mismatch (default @outputdir)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.outputDirectory = v[0];
         return std::nullopt;
     }},
    {"--platform", nullptr, 1, "NAME",
     "how to reach the driver: x11 (a window on the X display), xvfb (a window on a private Xvfb) or egl (an "
     "off-screen EGL surface, no window system) (default: x11 when a display answers, otherwise egl)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         // Accepts only the three names benchPlatformName returns for these values; "auto" is not
         // one of them.
         for (BenchPlatform p : {BenchPlatform::X11, BenchPlatform::Xvfb, BenchPlatform::Egl})
             if (v[0] == benchPlatformName(p)) {
                 o.platform = p;
                 return std::nullopt;
             }
         return "--platform needs x11, xvfb or egl, not '" + v[0] + "'";
     }},
    {"--device", nullptr, 1, "N|list",
     "with egl: draw on EGL device N (from 0), or list the devices and stop (default: the surfaceless platform)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         // "list" is tested first, because wholeNumber would refuse it.
         if (v[0] == "list") {
             o.listDevices = true;
             return std::nullopt;
         }
         const std::optional<int> device = wholeNumber(v[0]);
         if (!device || *device < 0)
             return "--device needs a device number from 0 or 'list', not '" + v[0] + "'";
         o.device = *device;
         return std::nullopt;
     }},
    {"--screenshots", nullptr, 1, "DIR",
     "write the last measured frame of each combination as PNG into DIR, named after the combination, and a contact "
     "sheet per test (default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.screenshotsDirectory = v[0];
         return std::nullopt;
     }},
    {"--html", nullptr, 1, "DIR",
     "also write a report page DIR/index.html of the sweep, validation or comparison, with its pictures inside DIR "
     "(a sweep without --screenshots puts its screenshots in DIR/shots); it opens from the file system in any "
     "browser (default: none)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.htmlDirectory = v[0];
         return std::nullopt;
     }},
    {"--compare", nullptr, 2, "OLD NEW",
     "instead of measuring, compare two JSON reports: per combination the ratio of the median frame times, its "
     "bootstrap 95 % interval and the Mann-Whitney p of the repeats; exit status 1 for a change called slower",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         o.mode = BenchMode::Compare;
         o.compareOld = v[0];
         o.compareNew = v[1];
         return std::nullopt;
     }},
    {"--threshold", nullptr, 1, "PERCENT",
     "with --compare: the smallest change of a median frame time, in percent, that counts as one (default 5)",
     [](BenchOptions& o, const std::vector<std::string>& v) -> std::optional<std::string> {
         // Plain decimals only, as for seconds: strtod would take "inf" and hex.
         const bool plain = v[0].find_first_not_of("0123456789.") == std::string::npos
                            && v[0].find_first_of("0123456789") != std::string::npos
                            && v[0].find('.') == v[0].rfind('.');
         // Starting below 0 means a value that is not plain fails the range check below, with no
         // separate branch.
         double percent = -1.0;
         if (plain)
             std::istringstream(v[0]) >> percent;
         if (percent < 0.0 || percent > 1000.0)
             return "--threshold needs a percentage from 0 to 1000, like 5 or 2.5, not '" + v[0] + "'";
         o.thresholdPercent = percent;
         return std::nullopt;
     }},
    {"--list-keys", nullptr, 0, "",
     "instead of measuring, print every key of each test, one per line: the test number, the key as xdotool names "
     "it and the start of its message, separated by tabs; needs no display",
     [](BenchOptions& o, const std::vector<std::string>&) -> std::optional<std::string> {
         o.mode = BenchMode::ListKeys;
         return std::nullopt;
     }},
};

// A linear search over the table by long or short name; a name not in it gives nullptr, which the
// parser reports as unknown.
const OptionRow* findOption(const std::string& name)
{
    for (const OptionRow& row : optionRows)
        if (name == row.name || (row.shortName && name == row.shortName))
            return &row;
    return nullptr;
}

// "--json --csv out.csv" is far more likely a forgotten value than a file
// named "--csv"; such names can still be given as "--json=--csv".
bool looksLikeOption(const std::string& arg)
{
    // Only "--" followed by at least one more character counts. A lone "--", "-h" or "-5" does
    // not, so such text can still be taken as the value of the option before it.
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-';
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    // The next search starts after the inserted text, so a replacement that itself contains from
    // is not replaced again and the loop always ends.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Breaks a description into lines of at most 100 columns, the later ones
// indented to the description column.
std::string wrapped(const std::string& text, std::size_t column)
{
    // lineLength starts at column because the caller has already written that many columns before
    // the first word.
    const std::size_t width = 100;
    std::string result;
    std::size_t lineLength = column;
    std::istringstream words(text);
    std::string word;
    bool first = true;
    while (words >> word) {
        // The first word never moves to a new line. A word longer than the room left still gets a
        // line of its own, even past 100 columns.
        if (!first && lineLength + 1 + word.size() > width) {
            result += "\n" + std::string(column, ' ');
            lineLength = column;
        } else if (!first) {
            result += ' ';
            ++lineLength;
        }
        result += word;
        lineLength += word.size();
        first = false;
    }
    return result;
}

} // namespace

BenchOptionsOutcome parseBenchOptions(const std::vector<std::string>& args)
{
    BenchOptionsOutcome outcome;
    // These flags record whether any option ever set the mode, because a later mode option
    // overwrites outcome.options.mode. "--validate --compare a b" ends in Compare but still sets
    // validate, so the conflict is caught after the loop.
    bool validate = false;
    bool compare = false;
    bool listKeys = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string name = arg;
        std::optional<std::string> inlineValue;
        // Only arguments that start with "--" may carry "=value", and the text after the first '='
        // is the value, so "--json=a=b" writes to "a=b".
        if (looksLikeOption(arg)) {
            std::size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                name = arg.substr(0, equals);
                inlineValue = arg.substr(equals + 1);
            }
        } else if (arg.size() < 2 || arg[0] != '-') {
            outcome.error = "unexpected argument '" + arg + "'";
            return outcome;
        }
        const OptionRow* row = findOption(name);
        if (!row) {
            outcome.error = "unknown option '" + name + "'";
            return outcome;
        }
        std::vector<std::string> values;
        // "--help=x" is refused rather than ignored.
        if (row->valueCount == 0 && inlineValue) {
            outcome.error = name + " takes no value";
            return outcome;
        }
        if (inlineValue)
            values.push_back(*inlineValue);
        // Collects the values that follow an inline one: for "--compare=OLD NEW" the inline part
        // gives OLD and this loop takes NEW. It stops at the end of the arguments or at something
        // that looks like a long option, leaving that for the next round.
        while (static_cast<int>(values.size()) < row->valueCount) {
            if (i + 1 >= args.size() || looksLikeOption(args[i + 1]))
                break;
            values.push_back(args[++i]);
        }
        bool anyEmpty = false;
        for (const std::string& value : values)
            anyEmpty = anyEmpty || value.empty();
        // Too few values and an empty value, as from "--json=", get the same message, for example
        // "--compare needs two values, OLD NEW".
        if (static_cast<int>(values.size()) < row->valueCount || anyEmpty) {
            outcome.error
                = name + (row->valueCount == 2 ? " needs two values, " : " needs a value, ") + row->valueNames;
            return outcome;
        }
        // The first option that fails ends parsing, and the arguments after it are not read.
        if (std::optional<std::string> error = row->apply(outcome.options, values)) {
            outcome.error = error;
            return outcome;
        }
        // Help wins over everything after it, as a reader of the usage
        // text expects.
        if (outcome.options.mode == BenchMode::Help)
            return outcome;
        validate = validate || outcome.options.mode == BenchMode::Validate;
        compare = compare || outcome.options.mode == BenchMode::Compare;
        listKeys = listKeys || outcome.options.mode == BenchMode::ListKeys;
    }
    // Only the first broken rule is reported, in this order. None of them is checked when --help
    // came earlier, since the loop has already returned.
    if (validate && compare)
        outcome.error = "--validate and --compare cannot be used together";
    else if (!validate && !outcome.options.reference.empty())
        outcome.error = "--reference needs --validate";
    else if (!compare && outcome.options.thresholdPercent)
        outcome.error = "--threshold needs --compare";
    else if (!validate && !outcome.options.framesOutputDirectory.empty())
        outcome.error = "--frames-out needs --validate";
    else if ((outcome.options.device || outcome.options.listDevices)
             && (outcome.options.platform == BenchPlatform::X11 || outcome.options.platform == BenchPlatform::Xvfb))
        outcome.error = "--device needs --platform egl";
    else if ((validate || compare) && !outcome.options.traceFile.empty())
        outcome.error = "--trace records a sweep's frames: not with --validate or --compare";
    else if (listKeys && (validate || compare))
        outcome.error
            = std::string("--list-keys and ") + (validate ? "--validate" : "--compare") + " cannot be used together";
    return outcome;
}

std::string benchUsageText(const std::string& programName)
{
    // Defaults come from a default-constructed BenchOptions, so the usage text follows any change
    // to those defaults.
    const BenchOptions defaults;
    std::ostringstream out;
    out << "Usage: " << programName << " [options]\n"
        << "       " << programName << " --compare OLD.json NEW.json\n"
        << "       " << programName << " --list-keys\n\n"
        << "Measures every caching method, lighting model, geometry-shader mode, LOD setting and effect of the\n"
        << "test scenes the driver supports, with frame-time percentiles, and prints a table per combination.\n\n"
        << "Options (as \"--name value\" or \"--name=value\"):\n";
    for (const OptionRow& row : optionRows) {
        // Options without a short name are indented four spaces, where "-h, " would stand, so all
        // the long names line up.
        std::string left = std::string(row.shortName ? std::string(row.shortName) + ", " : "    ") + row.name;
        if (row.valueCount > 0)
            left += std::string(" ") + row.valueNames;
        std::string description = row.description;
        replaceAll(description, "@tests", defaultTests());
        replaceAll(description, "@warmup", std::to_string(defaults.warmupFrames));
        replaceAll(description, "@frames", std::to_string(defaults.measuredFrames));
        replaceAll(description, "@repeats", std::to_string(defaults.repeats));
        replaceAll(description, "@maxframe", secondsText(defaults.maxFrameSeconds) + " s");
        replaceAll(description, "@outputdir", defaults.outputDirectory);
        replaceAll(description, "@walk", std::to_string(defaults.walkLength));
        // Descriptions start at column 26. With the two leading spaces, a left part of up to 23
        // characters is padded out to that column. A longer one, like "    --max-frame-seconds S"
        // at 25, puts its description on the next line.
        const std::size_t column = 26;
        out << "  " << left;
        if (left.size() + 2 < column)
            out << std::string(column - 2 - left.size(), ' ');
        else
            out << "\n" << std::string(column, ' ');
        out << wrapped(description, column) << "\n";
    }
    out << "\nExit status: 0 on success, 1 when a check fails, 2 on a usage error.\n";
    return out.str();
}

// Auto, and any value the switch does not list, falls through to "auto".
const char* benchPlatformName(BenchPlatform platform)
{
    switch (platform) {
    case BenchPlatform::X11:
        return "x11";
    case BenchPlatform::Xvfb:
        return "xvfb";
    case BenchPlatform::Egl:
        return "egl";
    case BenchPlatform::Auto:
        break;
    }
    return "auto";
}

// A substring test that ignores case by comparing letters through tolower, so "vbos" matches
// "USE_VBOS". The filter.empty() term is needed for an empty name, where std::search returns
// name.end() even when the filter is empty; for any other name an empty filter already matches at
// the start.
bool matchesFilter(const std::string& name, const std::string& filter)
{
    auto sameLetter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(name.begin(), name.end(), filter.begin(), filter.end(), sameLetter) != name.end()
           || filter.empty();
}

// Each of the three gallium driver names maps to the same two software-rendering assignments, with
// GALLIUM_DRIVER set to the name. Any other text is read as NAME=VALUE assignments separated by
// commas and returned in order, or nullopt with error set.
std::optional<std::vector<std::pair<std::string, std::string>>> referenceDriverEnvironment(const std::string& driver,
                                                                                           std::string& error)
{
    for (const char* gallium : {"softpipe", "llvmpipe", "zink"})
        if (driver == gallium)
            return std::vector<std::pair<std::string, std::string>>{{"LIBGL_ALWAYS_SOFTWARE", "1"},
                                                                    {"GALLIUM_DRIVER", driver}};
    std::vector<std::pair<std::string, std::string>> assignments;
    std::size_t start = 0;
    // The loop runs while start is at most size(), so a trailing comma yields one more, empty,
    // segment; it has no '=' and is refused. After the last segment start becomes size()+1 and the
    // loop ends.
    while (start <= driver.size()) {
        std::size_t end = driver.find(',', start);
        if (end == std::string::npos)
            end = driver.size();
        const std::string assignment = driver.substr(start, end - start);
        // Only the first '=' splits, so "A=x=y" sets A to "x=y", and an empty value as in "A=" is
        // allowed.
        const std::size_t equals = assignment.find('=');
        const std::string name = assignment.substr(0, equals);
        // A name must be letters, digits and underscores and must not start with a digit: "_X1=2"
        // passes, while "1X=2" and "=2" fail.
        bool validName = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0]));
        for (const char c : name)
            validName = validName && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (equals == std::string::npos || !validName) {
            error = "--reference needs softpipe, llvmpipe, zink or NAME=VALUE assignments separated by commas, not '"
                    + driver + "'";
            return std::nullopt;
        }
        assignments.emplace_back(name, assignment.substr(equals + 1));
        start = end + 1;
    }
    return assignments;
}
