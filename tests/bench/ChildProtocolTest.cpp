// The files a bench child and its parent share: what one side writes, the
// other reads back, including what a child killed mid-line leaves.

#include "bench/ChildProtocol.h"
#include "bench/KnownDriverFaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Checks that each file a bench child writes under its results prefix reads back the same way on
// the parent's side. The files covered are the progress log, left-out units, fault names,
// reference files, trace events, the results JSON and the environment a child starts from. Each
// fixture test gets its own temporary directory, removed before and after the test. The last test
// checks that faultAffecting picks a fault by the list's order.
class ChildProtocolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time from sharing one directory.
        // Clearing it first removes anything left by an earlier run that had the same id.
        directory = fs::temp_directory_path() / ("velmora-protocol-" + std::to_string(getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        // Every side file is this prefix plus a suffix, such as ".progress" or ".json".
        child.resultsPrefix = (directory / "c1").string();
    }
    void TearDown() override { fs::remove_all(directory); }

    fs::path directory;
    BenchChild child;
};

TEST_F(ChildProtocolTest, ProgressReadsBackAsWritten)
{
    {
        // The inner scope ends progress's lifetime before the file is read, so the read sees what
        // the child leaves when it goes away.
        ChildProgress progress(&child);
        progress.count(3);
        progress.begin(0, "USE_VBOS / PHONG / NO_USE / LOD off");
        progress.done(0);
        progress.begin(1, "USE_NONE / PHONG / NO_USE / LOD off");
    }
    // Each begin line carries a tab and then the unit's name. Unit 1 has no done line after its
    // begin, which is what makes it unfinished.
    const std::string text = readChildFile(child.resultsPrefix + ".progress");
    EXPECT_EQ(text, "count 3\nbegin 0\tUSE_VBOS / PHONG / NO_USE / LOD off\ndone 0\n"
                    "begin 1\tUSE_NONE / PHONG / NO_USE / LOD off\n");
    // Unit 1 is unfinished and unit 0 is done, so anyDone is true.
    const ChildProgressLog log = readChildProgress(text);
    EXPECT_EQ(log.count, 3u);
    ASSERT_EQ(log.begun.size(), 2u);
    EXPECT_EQ(log.begun[1].first, 1u);
    EXPECT_EQ(log.begun[1].second, "USE_NONE / PHONG / NO_USE / LOD off");
    ASSERT_TRUE(log.unfinished.has_value());
    EXPECT_EQ(*log.unfinished, 1u);
    EXPECT_EQ(log.unfinishedName, "USE_NONE / PHONG / NO_USE / LOD off");
    EXPECT_TRUE(log.anyDone);
}

TEST(ChildProgressLog, ReadsWhatAChildLeftMidLine)
{
    // In "begin cut before its name", the trailing "begin 1" has no tab or newline. It marks unit
    // 1 unfinished but adds nothing to begun, so begun stays at 1. Heartbeat "." lines leave unit
    // 0 unfinished and set no done. A child that starts from a later unit begins at that index,
    // here 3.
    const struct {
        const char* name;
        const char* text;
        std::size_t begun; // named units, to report
        bool unfinished;
        std::size_t unfinishedAt;
        bool anyDone;
    } cases[] = {
        {"nothing yet", "", 0, false, 0, false},
        {"count only", "count 4\n", 0, false, 0, false},
        // The parent may read while the child writes: a begin without its
        // name is begun but not yet reported.
        {"begin cut before its name", "count 4\nbegin 0\tA\ndone 0\nbegin 1", 1, true, 1, true},
        {"heartbeats", "count 2\nbegin 0\tA\n.\n.\n", 1, true, 0, false},
        {"all done", "count 2\nbegin 0\tA\ndone 0\nbegin 1\tB\ndone 1\n", 2, false, 0, true},
        {"a later child's own count", "count 5\nbegin 3\tD\n", 1, true, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildProgressLog log = readChildProgress(c.text);
        EXPECT_EQ(log.begun.size(), c.begun);
        EXPECT_EQ(log.unfinished.has_value(), c.unfinished);
        // Both conditions are checked so that a missing value fails at the has_value check above
        // and is never dereferenced.
        if (c.unfinished && log.unfinished) {
            EXPECT_EQ(*log.unfinished, c.unfinishedAt);
        }
        EXPECT_EQ(log.anyDone, c.anyDone);
    }
}

TEST_F(ChildProtocolTest, SideFilesReadBackAsWritten)
{
    const std::string prefix = child.resultsPrefix;
    // The reasons contain colons and commas, and the test checks that they come back unchanged.
    writeLeftOutUnits(prefix, {{"USE_NONE / TOON / NO_USE / LOD off", "crashed: SIGSEGV"},
                               {"DRAW_ELEMENTS", "too slow: no frame in 10 s, still drawing"}});
    const std::vector<LeftOutUnit> leftOut = readLeftOutUnits(prefix);
    ASSERT_EQ(leftOut.size(), 2u);
    EXPECT_EQ(leftOut[0].first, "USE_NONE / TOON / NO_USE / LOD off");
    EXPECT_EQ(leftOut[0].second, "crashed: SIGSEGV");
    EXPECT_EQ(leftOut[1].second, "too slow: no frame in 10 s, still drawing");

    writeFaultNames(prefix, {"lines after a geometry stage"});
    EXPECT_EQ(readFaultNames(prefix), std::vector<std::string>{"lines after a geometry stage"});

    // Before any reference file is written, reading gives an empty optional, not an empty record.
    EXPECT_FALSE(readReferenceFiles(prefix).has_value()); // no reference
    // The path "a b.rgba" checks that a space in a file name survives. spoiled pairs a unit with
    // the name of the fault that spoils it.
    ReferenceFiles written{"softpipe",
                           "softpipe",
                           {{"test 1 DRAW_ARRAYS", "/tmp/r/test1-DRAW_ARRAYS.rgba"},
                            {"test 2 USE_VBOS / PHONG / NO_USE / LOD off", "/tmp/r/a b.rgba"}},
                           {{"test 2 USE_VBOS / PHONG / PASS_THRU / wireframe", "lines after a geometry stage"}}};
    writeReferenceFiles(prefix, written);
    const std::optional<ReferenceFiles> read = readReferenceFiles(prefix);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->driver, "softpipe");
    EXPECT_EQ(read->renderer, "softpipe");
    EXPECT_EQ(read->files, written.files);
    EXPECT_EQ(read->spoiled, written.spoiled);

    // The second call adds to the events of the first call and does not replace them.
    appendTraceEvents(child, {"{\"a\":1}", "{\"b\":2}"});
    appendTraceEvents(child, {"{\"c\":3}"});
    EXPECT_EQ(readTraceEvents(prefix), (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", "{\"c\":3}"}));

    // Unlike the trace file, the results file is replaced whole on each write, and no ".json.new"
    // file is left behind.
    writeChildResults(child, "{\"first\":true}");
    writeChildResults(child, "{\"second\":true}");
    EXPECT_EQ(readChildFile(prefix + ".json"), "{\"second\":true}"); // replaced whole
    EXPECT_FALSE(fs::exists(prefix + ".json.new"));
}

TEST_F(ChildProtocolTest, AChildReadsItsInstructionsFromTheEnvironment)
{
    writeLeftOutUnits(child.resultsPrefix, {{"DRAW_ELEMENTS", "timed out"}});
    // The third argument 1 overwrites any value already set.
    setenv(childPrefixVariable, child.resultsPrefix.c_str(), 1);
    setenv(childFromVariable, "7", 1);
    setenv(childPartVariable, "keys", 1);
    setenv(childFramesVariable, "/tmp/frames", 1);
    setenv(childFaultVariable, "crash:DRAW", 1);
    const std::optional<BenchChild> read = benchChildFromEnvironment();
    // The variables are cleared before any ASSERT can end the test, so later tests never see them.
    for (const char* name :
         {childPrefixVariable, childFromVariable, childPartVariable, childFramesVariable, childFaultVariable})
        unsetenv(name);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->resultsPrefix, child.resultsPrefix);
    EXPECT_EQ(read->from, 7u);
    EXPECT_EQ(read->part, "keys");
    EXPECT_EQ(read->framesDirectory, "/tmp/frames");
    EXPECT_EQ(read->fault, "crash:DRAW");
    // leftOut comes from the side file written above, found through the prefix read from the
    // environment.
    ASSERT_EQ(read->leftOut.size(), 1u);
    EXPECT_EQ(read->leftOut[0].second, "timed out");
    // With the variables gone, there are no instructions to read, so the result is empty.
    EXPECT_FALSE(benchChildFromEnvironment().has_value());
}

// The first fault whose states include the scene's, in the list's order.
bool affectsWireframe(const ViewSettings& view, const SceneSettings&, const SceneCapabilities&)
{
    return view.wireframe != 0;
}
bool affectsToon(const ViewSettings&, const SceneSettings& settings, const SceneCapabilities&)
{
    return settings.currentLightingModel == TOON;
}

TEST(KnownDriverFaults, TheFaultAffectingAStateIsTheFirstListedThatSpoilsIt)
{
    const KnownDriverFault wireframe{"wireframe fault", "", affectsWireframe, nullptr};
    const KnownDriverFault toon{"toon fault", "", affectsToon, nullptr};
    ViewSettings view;
    SceneSettings settings;
    const SceneCapabilities capabilities;
    // An empty list gives nullptr. Next, neither state is set. Then only TOON matches. Once both
    // match, whichever fault is listed first wins.
    EXPECT_EQ(faultAffecting({}, view, settings, capabilities), nullptr);
    EXPECT_EQ(faultAffecting({&wireframe, &toon}, view, settings, capabilities), nullptr);
    settings.currentLightingModel = TOON;
    EXPECT_EQ(faultAffecting({&wireframe, &toon}, view, settings, capabilities), &toon);
    view.wireframe = 1;
    EXPECT_EQ(faultAffecting({&wireframe, &toon}, view, settings, capabilities), &wireframe);
    EXPECT_EQ(faultAffecting({&toon, &wireframe}, view, settings, capabilities), &toon);
}

} // namespace
