// The engine that restarts children: small shell scripts play a bench
// child, writing the progress a real one writes and crashing, exiting or
// hanging in a chosen unit, and the engine's accounting is checked.

#include "bench/RestartingChildren.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Units FROM..COUNT-1 named "unit K"; ACTIONS is a shell case body run
// after each begin, e.g. "1) kill -SEGV $$;;".
RestartingChildren scriptedRun(const fs::path& directory, int count, const std::string& actions)
{
    const std::string script = "p=\"$VELMORA_BENCH_CHILD.progress\"; echo \"count " + std::to_string(count)
                               + "\" >>\"$p\"; i=$VELMORA_BENCH_CHILD_FROM; while [ $i -lt " + std::to_string(count)
                               + " ]; do printf 'begin %d\\tunit %d\\n' $i $i >>\"$p\"; case $i in " + actions
                               + " esac; echo \"done $i\" >>\"$p\"; i=$((i+1)); done";
    RestartingChildren run;
    run.arguments = {"/bin/sh", "-c", script};
    run.prefixStem = (directory / "t1").string();
    run.idleSeconds = 60.0;
    return run;
}

struct Seen {
    std::vector<std::string> begun; // "POSITION/COUNT NAME"
    std::vector<std::string> failed; // "NAME: STATUS"
    std::vector<std::string> children; // prefixes, after each child
};

void watch(RestartingChildren& run, Seen& seen)
{
    run.begun = [&](std::size_t position, std::size_t count, const std::string& name) {
        seen.begun.push_back(std::to_string(position) + "/" + std::to_string(count) + " " + name);
    };
    run.failed = [&](const std::string& name, const std::string& status) {
        seen.failed.push_back(name + ": " + status);
    };
    run.afterChild = [&](const std::string& prefix) { seen.children.push_back(fs::path(prefix).filename()); };
}

class RestartingChildrenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = fs::temp_directory_path() / ("velmora-restart-" + std::to_string(getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
    }
    void TearDown() override { fs::remove_all(directory); }

    fs::path directory;
};

TEST_F(RestartingChildrenTest, EachFailureCostsItsUnitAndTheNextChildGoesOn)
{
    RestartingChildren run = scriptedRun(directory, 4, "1) kill -SEGV $$;; 2) exit 3;;");
    Seen seen;
    watch(run, seen);
    EXPECT_EQ(runRestartingChildren(run), 2);
    EXPECT_EQ(seen.failed, (std::vector<std::string>{"unit 1: crashed: SIGSEGV", "unit 2: exited with status 3"}));
    EXPECT_EQ(seen.children, (std::vector<std::string>{"t1-c1", "t1-c2", "t1-c3"}));
    // Every unit is announced once, by the child that began it.
    EXPECT_EQ(seen.begun, (std::vector<std::string>{"0/4 unit 0", "1/4 unit 1", "2/4 unit 2", "3/4 unit 3"}));
}

TEST_F(RestartingChildrenTest, AFailureInTheLastUnitEndsTheRun)
{
    RestartingChildren run = scriptedRun(directory, 2, "1) exit 4;;");
    Seen seen;
    watch(run, seen);
    EXPECT_EQ(runRestartingChildren(run), 1);
    EXPECT_EQ(seen.failed, std::vector<std::string>{"unit 1: exited with status 4"});
    EXPECT_EQ(seen.children.size(), 1u);
}

TEST_F(RestartingChildrenTest, AChildThatFailsBeforeItsFirstUnitStopsTheRun)
{
    RestartingChildren run = scriptedRun(directory, 3, "");
    run.arguments = {"/bin/sh", "-c", "echo 'count 3' >>\"$VELMORA_BENCH_CHILD.progress\"; exit 5"};
    Seen seen;
    watch(run, seen);
    EXPECT_EQ(runRestartingChildren(run), 1);
    EXPECT_EQ(seen.failed, std::vector<std::string>{": exited with status 5"});
    EXPECT_TRUE(seen.begun.empty());
    EXPECT_EQ(seen.children.size(), 1u);
}

TEST_F(RestartingChildrenTest, AnIdleChildIsRecordedAsTimedOut)
{
    // Unit 0 sleeps far past the idle limit without a line.
    RestartingChildren run = scriptedRun(directory, 2, "0) [ $VELMORA_BENCH_CHILD_FROM = 0 ] && exec sleep 600;;");
    run.idleSeconds = 1.0;
    Seen seen;
    watch(run, seen);
    EXPECT_EQ(runRestartingChildren(run), 1);
    EXPECT_EQ(seen.failed, std::vector<std::string>{"unit 0: timed out"});
    EXPECT_EQ(seen.begun, (std::vector<std::string>{"0/2 unit 0", "1/2 unit 1"}));
}

} // namespace
