/*
 * Tests the benchmark's command-line parser and its helpers. parseBenchOptions turns an argument
 * vector into a BenchOptionsOutcome, which holds the parsed options and an optional one-line
 * error. The describe helper flattens the options into one string so that whole results can be
 * compared. Good cases start from a default BenchOptions and apply only the changes a case
 * expects, so a match also shows that nothing else moved. Further tests check that benchUsageText
 * lists each option with its default, that matchesFilter matches a name, and that
 * referenceDriverEnvironment turns a --reference value into environment pairs.
 */
#include "measure/BenchOptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

// Every field, so a case that sets one thing also proves it left the rest.
std::string describe(const BenchOptions& o)
{
    // One string holds all the printed fields in a fixed order, so a single EXPECT_EQ compares
    // whole option sets and a mismatch shows both sides in full.
    std::ostringstream out;
    // The mode is printed as its underlying number, so the default mode shows as "mode 0" and each
    // other mode as its own number.
    out << "mode " << static_cast<int>(o.mode) << ", tests";
    for (int test : o.tests)
        out << " " << test;
    out << ", filter '" << o.filter << "', skips";
    for (const std::string& skip : o.skips)
        out << " '" << skip << "'";
    // The optional seed and threshold print "unset" when empty, so a seed set to 0 ("seed 0")
    // stays distinct from no seed at all.
    out << ", warmup " << o.warmupFrames << ", frames " << o.measuredFrames << ", repeats " << o.repeats << ", lod "
        << o.lod << ", level " << o.tessellationLevel << ", slices " << o.slices << ", model '" << o.modelFileName
        << "', size " << o.width << "x" << o.height << ", json '" << o.jsonFile << "', csv '" << o.csvFile
        << "', plot '" << o.plotFile << "', seed " << (o.seed ? std::to_string(*o.seed) : "unset") << ", walk "
        << o.walkLength << ", output '" << o.outputDirectory << "', compare '" << o.compareOld << "' '" << o.compareNew
        << "' threshold " << (o.thresholdPercent ? std::to_string(*o.thresholdPercent) : "unset") << ", reference '"
        << o.reference << "', frames out '" << o.framesOutputDirectory << "', duration " << o.durationSeconds
        << ", max frame " << o.maxFrameSeconds << ", hang " << o.hangSeconds;
    return out.str();
}

} // namespace

// An empty argument vector must parse without error into the documented defaults: tests 1 2 3,
// warmup 1, frames 3, repeats 3, walk 24, output ".", a 2-second frame limit, and seed and
// threshold unset.
TEST(BenchOptions, DefaultsWithNoArguments)
{
    BenchOptionsOutcome outcome = parseBenchOptions({});
    // The streamed *outcome.error is evaluated only when the assertion fails, which is exactly
    // when the error holds a value, so the dereference cannot touch an empty optional.
    ASSERT_FALSE(outcome.error) << *outcome.error;
    EXPECT_EQ("mode 0, tests 1 2 3, filter '', skips, warmup 1, frames 3, repeats 3, lod 0, level 0, slices 0, model "
              "'', size "
              "0x0, json "
              "'', csv '', plot '', seed unset, walk 24, "
              "output '.', compare '' '' threshold unset, reference '', frames out '', duration 0, max frame 2, hang 0",
              describe(outcome.options));
}

// Each case pairs an argument vector with a lambda that edits a default BenchOptions into the
// result the parser must produce.
TEST(BenchOptions, GoodArguments)
{
    struct Case {
        std::vector<std::string> args;
        std::function<void(BenchOptions&)> expect; // applied to the defaults
    };
    // Several parsing rules are fixed here. "--name=value" splits at the first '=' only, so
    // "--json=a=b.json" keeps "a=b.json". A value that starts with '-' is still taken as the
    // value, as with "--filter -x". Leading zeros are read as decimal, so "007" gives 7. When an
    // option repeats, the last one wins: "--frames 4 --frames 6" gives 6.
    const Case cases[] = {
        {{"--help"}, [](BenchOptions& o) { o.mode = BenchMode::Help; }},
        {{"-h"}, [](BenchOptions& o) { o.mode = BenchMode::Help; }},
        // Help stops the parse: what follows it is not looked at.
        {{"--frames", "5", "--help", "--bogus"},
         [](BenchOptions& o) {
             // Options that come before --help are still applied, so frames stays 5 here. Only the
             // arguments after --help are left unread, which is why "--bogus" raises no error.
             o.mode = BenchMode::Help;
             o.measuredFrames = 5;
         }},
        {{"--test", "3,1"},
         [](BenchOptions& o) {
             // The test list keeps the order it was given in: "3,1" stays {3, 1} and is not
             // sorted.
             o.tests = {3, 1};
         }},
        {{"--test=2"}, [](BenchOptions& o) { o.tests = {2}; }},
        {{"--filter", "phong"}, [](BenchOptions& o) { o.filter = "phong"; }},
        {{"--filter=VBOs / Phong"}, [](BenchOptions& o) { o.filter = "VBOs / Phong"; }},
        {{"--filter", "-x"}, [](BenchOptions& o) { o.filter = "-x"; }},
        {{"--warmup", "0"}, [](BenchOptions& o) { o.warmupFrames = 0; }},
        {{"--frames=10"}, [](BenchOptions& o) { o.measuredFrames = 10; }},
        {{"--frames", "007"}, [](BenchOptions& o) { o.measuredFrames = 7; }},
        {{"--frames", "4", "--frames", "6"}, [](BenchOptions& o) { o.measuredFrames = 6; }},
        {{"--repeats", "1"}, [](BenchOptions& o) { o.repeats = 1; }},
        {{"--skip", "TOON / PASS_THRU", "--skip=gooch"},
         [](BenchOptions& o) {
             // Each --skip adds a pattern, in order, whichever of the two spellings it uses. Text
             // with spaces and slashes is kept whole.
             o.skips = {"TOON / PASS_THRU", "gooch"};
         }},
        {{"--slices=3"}, [](BenchOptions& o) { o.slices = 3; }},
        {{"--model", "torus_quads.obj"}, [](BenchOptions& o) { o.modelFileName = "torus_quads.obj"; }},
        {{"--lod", "--tessellation-level", "64"},
         [](BenchOptions& o) {
             // --lod is a flag and takes no value, so "64" goes to --tessellation-level and is not
             // read as a value for --lod.
             o.lod = true;
             o.tessellationLevel = 64;
         }},
        {{"--size", "640x480"},
         [](BenchOptions& o) {
             o.width = 640;
             o.height = 480;
         }},
        {{"--size=1x1"},
         [](BenchOptions& o) {
             o.width = 1;
             o.height = 1;
         }},
        {{"--json", "out.json", "--csv=out.csv", "--plot", "p.png"},
         [](BenchOptions& o) {
             o.jsonFile = "out.json";
             o.csvFile = "out.csv";
             o.plotFile = "p.png";
         }},
        {{"--json=a=b.json"}, [](BenchOptions& o) { o.jsonFile = "a=b.json"; }},
        {{"--junit", "ci.xml", "--trace=t.json"},
         [](BenchOptions& o) {
             o.junitFile = "ci.xml";
             o.traceFile = "t.json";
         }},
        {{"--validate", "--junit", "v.xml"},
         [](BenchOptions& o) {
             o.mode = BenchMode::Validate;
             o.junitFile = "v.xml";
         }},
        {{"--validate", "--output-dir", "/tmp/x"},
         [](BenchOptions& o) {
             o.mode = BenchMode::Validate;
             o.outputDirectory = "/tmp/x";
         }},
        {{"--validate", "--seed", "2147483647", "--walk=0"},
         [](BenchOptions& o) {
             o.mode = BenchMode::Validate;
             // 2147483647 is the largest seed the parser accepts; the bad-argument cases reject
             // 2147483648.
             o.seed = 2147483647;
             o.walkLength = 0;
         }},
        {{"--validate", "--reference", "softpipe", "--frames-out", "/tmp/f"},
         [](BenchOptions& o) {
             o.mode = BenchMode::Validate;
             o.reference = "softpipe";
             o.framesOutputDirectory = "/tmp/f";
         }},
        {{"--reference=GALLIUM_DRIVER=zink,MY_VAR=a b", "--validate"},
         [](BenchOptions& o) {
             o.mode = BenchMode::Validate;
             // A reference given as assignments keeps its commas, '=' signs and spaces as one
             // string. --validate may come after --reference, so the check that they belong
             // together runs once the whole vector is read.
             o.reference = "GALLIUM_DRIVER=zink,MY_VAR=a b";
         }},
        {{"--duration", "0.5", "--max-frame-seconds=10", "--hang-seconds", "3"},
         [](BenchOptions& o) {
             o.durationSeconds = 0.5;
             o.maxFrameSeconds = 10.0;
             o.hangSeconds = 3.0;
         }},
        {{"--seed=0", "--walk", "60"},
         [](BenchOptions& o) {
             // A seed of 0 counts as set, unlike the default, which is unset.
             o.seed = 0;
             o.walkLength = 60;
         }},
        {{"--compare", "old.json", "new.json"},
         [](BenchOptions& o) {
             o.mode = BenchMode::Compare;
             o.compareOld = "old.json";
             o.compareNew = "new.json";
         }},
        {{"--compare=old.json", "new.json"},
         [](BenchOptions& o) {
             // With "--compare=OLD", the NEW file is still taken from the next argument.
             o.mode = BenchMode::Compare;
             o.compareOld = "old.json";
             o.compareNew = "new.json";
         }},
        {{"--compare", "old.json", "new.json", "--threshold", "2.5"},
         [](BenchOptions& o) {
             o.mode = BenchMode::Compare;
             o.compareOld = "old.json";
             o.compareNew = "new.json";
             o.thresholdPercent = 2.5;
         }},
        {{"--list-keys"}, [](BenchOptions& o) { o.mode = BenchMode::ListKeys; }},
        {{"--test", "2", "--list-keys"},
         [](BenchOptions& o) {
             // --list-keys keeps the other options it is given, such as the test list.
             o.mode = BenchMode::ListKeys;
             o.tests = {2};
         }},
    };
    // The arguments are joined with spaces only to label a failing case.
    for (const Case& c : cases) {
        std::string args;
        for (const std::string& arg : c.args)
            args += arg + " ";
        BenchOptionsOutcome outcome = parseBenchOptions(c.args);
        // value_or("") lets the failure message print whether or not an error was set.
        EXPECT_FALSE(outcome.error) << args << ": " << outcome.error.value_or("");
        // The expected options are the defaults with only this case's edits applied, which is what
        // makes the describe comparison also check every untouched field.
        BenchOptions expected;
        c.expect(expected);
        EXPECT_EQ(describe(expected), describe(outcome.options)) << args;
    }
}

// Each bad vector must produce exactly one fixed error line. value_or("(no error)") turns an
// unexpected success into a readable mismatch instead of a dereference of an empty optional.
TEST(BenchOptions, BadArgumentsGiveOneLine)
{
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // An unknown option is reported by its name without the value ("--x=3" gives '--x'), and "--"
    // counts as an unknown option while "-" counts as a stray argument. Numbers must be plain
    // decimal digits within range: "+2", "2.5", "-1" and "99999999999" are all refused with the
    // same text. An option that is followed by another option, or given as "--json=", counts as
    // having no value. Conflicting modes are reported whichever order they come in.
    const Case cases[] = {
        {{"--x"}, "unknown option '--x'"},
        {{"--x=3"}, "unknown option '--x'"},
        {{"-v"}, "unknown option '-v'"},
        {{"--"}, "unknown option '--'"},
        {{"extra"}, "unexpected argument 'extra'"},
        {{"--frames", "3", "extra"}, "unexpected argument 'extra'"},
        {{"-"}, "unexpected argument '-'"},
        {{"--frames", "abc"}, "--frames needs a whole number of at least 1, not 'abc'"},
        {{"--frames", "0"}, "--frames needs a whole number of at least 1, not '0'"},
        {{"--frames", "-1"}, "--frames needs a whole number of at least 1, not '-1'"},
        {{"--frames", "2.5"}, "--frames needs a whole number of at least 1, not '2.5'"},
        {{"--frames", "+2"}, "--frames needs a whole number of at least 1, not '+2'"},
        {{"--frames", "99999999999"}, "--frames needs a whole number of at least 1, not '99999999999'"},
        {{"--warmup", "-1"}, "--warmup needs a whole number of at least 0, not '-1'"},
        {{"--repeats=0"}, "--repeats needs a whole number of at least 1, not '0'"},
        {{"--seed", "-1"}, "--seed needs a whole number of at least 0, not '-1'"},
        {{"--seed", "2147483648"}, "--seed needs a whole number of at least 0, not '2147483648'"},
        {{"--seed"}, "--seed needs a value, N"},
        {{"--walk", "x"}, "--walk needs a whole number of at least 0, not 'x'"},
        {{"--frames"}, "--frames needs a value, N"},
        {{"--tessellation-level", "0"}, "--tessellation-level needs a whole number from 1 to 64, not '0'"},
        {{"--tessellation-level=65"}, "--tessellation-level needs a whole number from 1 to 64, not '65'"},
        {{"--lod=1"}, "--lod takes no value"},
        {{"--slices", "51"}, "--slices needs a whole number from 3 to 50, not '51'"},
        {{"--frames", "--json", "x"}, "--frames needs a value, N"},
        {{"--json="}, "--json needs a value, FILE"},
        {{"--output-dir"}, "--output-dir needs a value, DIR"},
        {{"--compare", "old.json"}, "--compare needs two values, OLD NEW"},
        {{"--compare", "old.json", "--validate"}, "--compare needs two values, OLD NEW"},
        {{"--validate=yes"}, "--validate takes no value"},
        {{"--help=1"}, "--help takes no value"},
        {{"--test", "4"}, "--test needs test numbers from 1 to 3 separated by commas, like 1,3, not '4'"},
        {{"--test", "0"}, "--test needs test numbers from 1 to 3 separated by commas, like 1,3, not '0'"},
        {{"--test", "1,,2"}, "--test needs test numbers from 1 to 3 separated by commas, like 1,3, not '1,,2'"},
        {{"--test", "1,"}, "--test needs test numbers from 1 to 3 separated by commas, like 1,3, not '1,'"},
        {{"--test", "1 2"}, "--test needs test numbers from 1 to 3 separated by commas, like 1,3, not '1 2'"},
        {{"--test", "2,2"}, "--test lists test 2 twice"},
        {{"--size", "640"}, "--size needs WIDTHxHEIGHT with both at least 1, like 640x480, not '640'"},
        {{"--size", "0x480"}, "--size needs WIDTHxHEIGHT with both at least 1, like 640x480, not '0x480'"},
        {{"--size", "640x"}, "--size needs WIDTHxHEIGHT with both at least 1, like 640x480, not '640x'"},
        {{"--size", "640X480"}, "--size needs WIDTHxHEIGHT with both at least 1, like 640x480, not '640X480'"},
        {{"--size", "640x480x2"}, "--size needs WIDTHxHEIGHT with both at least 1, like 640x480, not '640x480x2'"},
        {{"--validate", "--compare", "a", "b"}, "--validate and --compare cannot be used together"},
        {{"--compare", "a", "b", "--validate"}, "--validate and --compare cannot be used together"},
        {{"--list-keys", "--validate"}, "--list-keys and --validate cannot be used together"},
        {{"--compare", "a", "b", "--list-keys"}, "--list-keys and --compare cannot be used together"},
        {{"--list-keys=all"}, "--list-keys takes no value"},
        {{"--threshold", "5"}, "--threshold needs --compare"},
        {{"--compare", "a", "b", "--threshold", "-1"},
         "--threshold needs a percentage from 0 to 1000, like 5 or 2.5, not '-1'"},
        {{"--compare", "a", "b", "--threshold=5%"},
         "--threshold needs a percentage from 0 to 1000, like 5 or 2.5, not '5%'"},
        {{"--reference", "softpipe"}, "--reference needs --validate"},
        {{"--duration", "0"}, "--duration needs a number of seconds above 0 and at most 86400, like 2 or 0.5, not '0'"},
        {{"--duration", "1e3"},
         "--duration needs a number of seconds above 0 and at most 86400, like 2 or 0.5, not '1e3'"},
        {{"--max-frame-seconds", "-1"},
         "--max-frame-seconds needs a number of seconds above 0 and at most 86400, like 2 or 0.5, not '-1'"},
        {{"--max-frame-seconds", "1.2.3"},
         "--max-frame-seconds needs a number of seconds above 0 and at most 86400, like 2 or 0.5, not '1.2.3'"},
        {{"--hang-seconds", "."},
         "--hang-seconds needs a number of seconds above 0 and at most 86400, like 2 or 0.5, "
         "not '.'"},
        {{"--hang-seconds", "90000"},
         "--hang-seconds needs a number of seconds above 0 and at most 86400, like 2 or 0.5, not '90000'"},
        {{"--frames-out", "/tmp/f"}, "--frames-out needs --validate"},
        {{"--validate", "--trace", "t.json"}, "--trace records a sweep's frames: not with --validate or --compare"},
        {{"--trace", "t.json", "--compare", "a", "b"},
         "--trace records a sweep's frames: not with --validate or --compare"},
        {{"--junit"}, "--junit needs a value, FILE"},
        {{"--validate", "--reference", "swrast"},
         "--reference needs softpipe, llvmpipe, zink or NAME=VALUE assignments separated by commas, not 'swrast'"},
        {{"--validate", "--reference", "A=1,2B=3"},
         "--reference needs softpipe, llvmpipe, zink or NAME=VALUE assignments separated by commas, not 'A=1,2B=3'"},
        {{"--validate", "--reference", "=1"},
         "--reference needs softpipe, llvmpipe, zink or NAME=VALUE assignments separated by commas, not '=1'"},
        {{"--validate", "--reference", "A B=1"},
         "--reference needs softpipe, llvmpipe, zink or NAME=VALUE assignments separated by commas, not 'A B=1'"},
    };
    for (const Case& c : cases) {
        std::string args;
        for (const std::string& arg : c.args)
            args += arg + " ";
        BenchOptionsOutcome outcome = parseBenchOptions(c.args);
        // The comparison covers the whole message, so any change in wording must also be made
        // here.
        EXPECT_EQ(c.error, outcome.error.value_or("(no error)")) << args;
    }
}

// The usage text must start with the usage line, name each option followed by text that holds its
// default, and end with the exit-status line.
TEST(BenchOptions, UsageListsEveryOptionWithItsDefault)
{
    // The program name passed in appears in the first line, and that line must start at offset 0.
    std::string usage = benchUsageText("velmora-bench");
    EXPECT_EQ(0u, usage.find("Usage: velmora-bench [options]\n"));
    // Each option with the default it starts from, on its own line.
    const std::pair<const char*, const char*> rows[] = {
        {"-h, --help", ""},
        {"--test LIST", "(default 1,2,3)"},
        {"--filter TEXT", "(default: all)"},
        {"--warmup N", "(default 1)"},
        {"--frames N", "(default 3)"},
        {"--duration S", "(default: --frames)"},
        {"--max-frame-seconds S", "(default 2 s)"},
        {"--hang-seconds S", "(default: 10 or five"},
        {"--repeats N", "(default 3)"},
        {"--size WxH", "(default: the program's own window"},
        {"--json FILE", "(default: none)"},
        {"--csv FILE", "(default: none)"},
        {"--plot FILE", "(default: none)"},
        {"--junit FILE", "(default: none)"},
        {"--trace FILE", "(default: none)"},
        {"--validate", ""},
        {"--seed N", "(default: from the clock, printed)"},
        {"--walk N", "(default 24)"},
        {"--reference DRIVER", "(default: none)"},
        {"--frames-out DIR", "(default: none)"},
        {"--output-dir DIR", "(default .)"},
        {"--compare OLD NEW", ""},
        {"--threshold PERCENT", "(default 5)"},
        {"--list-keys", "needs no display"},
    };
    // A long option stands on a line of its own, its description below.
    const auto findOption = [&](const std::string& option, std::size_t from) {
        // An option only counts when it is indented by two spaces and followed by a space or a
        // newline. This stops a shorter option from matching the start of a longer one that shares
        // its prefix.
        for (std::size_t at = usage.find("  " + option, from); at != std::string::npos;
             at = usage.find("  " + option, at + 1)) {
            // When a match ends the text, this index equals the string's size, and std::string
            // then yields '\0'. That character is neither a space nor a newline, so the match is
            // rejected and nothing is read past the end.
            const char next = usage[at + 2 + option.size()];
            if (next == ' ' || next == '\n')
                return at;
        }
        return std::string::npos;
    };
    std::size_t rowCount = sizeof(rows) / sizeof(rows[0]);
    for (std::size_t row = 0; row < rowCount; ++row) {
        const auto& [option, defaultText] = rows[row];
        std::size_t at = findOption(option, 0);
        ASSERT_NE(std::string::npos, at) << option;
        // The description may wrap: it ends where the next option starts.
        std::size_t end = row + 1 < rowCount ? findOption(rows[row + 1].first, at) : usage.size();
        // If the next option is missing or out of order, the failure names that option rather than
        // the current one.
        ASSERT_NE(std::string::npos, end) << rows[row + 1].first;
        // An empty default text is always found, so rows such as --help and --validate only check
        // that the option is present.
        EXPECT_NE(std::string::npos, usage.substr(at, end - at).find(defaultText)) << option;
    }
    EXPECT_NE(std::string::npos, usage.find("Exit status: 0 on success, 1 when a check fails, 2 on a usage error."));
}

// A filter matches when it occurs anywhere in the name, ignoring case. An empty filter matches
// every name, even an empty one. Spaces in the filter count, so "vbos " does not match "VBOs", and
// "phong / fog" does not match a name that ends at "Phong".
TEST(BenchOptions, FilterMatchesPartOfTheNameInAnyCase)
{
    struct Case {
        const char* name;
        const char* filter;
        bool matches;
    };
    const Case cases[] = {
        {"VBOs / Phong / fog", "phong", true},
        {"VBOs / Phong / fog", "PHONG / FOG", true},
        {"VBOs / Blinn-Phong / fog", "blinn-phong", true},
        {"VBOs / Phong / fog", "", true},
        {"", "", true},
        {"VBOs / Phong", "phong / fog", false},
        {"VBOs", "vbos ", false},
        {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, matchesFilter(c.name, c.filter)) << "'" << c.name << "' with '" << c.filter << "'";
}

// The three driver names each give the same two variables, with GALLIUM_DRIVER set to the name.
// Any other value is split at commas into NAME=VALUE pairs, kept in the order given and with empty
// values allowed.
TEST(BenchOptions, ReferenceDriversSelectMesaByEnvironment)
{
    using Environment = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* driver;
        Environment expected;
    } cases[] = {
        {"softpipe", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "softpipe"}}},
        {"llvmpipe", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}}},
        {"zink", {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "zink"}}},
        // Values go to the child as they are: no shell reads them.
        {"MESA_LOADER_DRIVER_OVERRIDE=iris,DRI_PRIME=1", {{"MESA_LOADER_DRIVER_OVERRIDE", "iris"}, {"DRI_PRIME", "1"}}},
        {"X=$(rm -rf /);y", {{"X", "$(rm -rf /);y"}}},
        {"EMPTY=", {{"EMPTY", ""}}},
    };
    for (const auto& c : cases) {
        std::string error;
        // The error string is only read to explain a failed assertion.
        const auto environment = referenceDriverEnvironment(c.driver, error);
        ASSERT_TRUE(environment.has_value()) << c.driver << ": " << error;
        EXPECT_EQ(c.expected, *environment) << c.driver;
    }
}
