/*
 * Tests for runChildProcess, which starts a program from an argument vector, adds or overrides
 * environment variables, sends the child's output to a file, and stops it at a timeout or, with a
 * ChildWatch, after an idle limit. The ChildOutcome it returns can be turned into text with
 * describeChildOutcome. The cases cover a plain exit, a death by signal, a timeout, a busy child
 * against a stuck one, the merging of environments, stdout and stderr going to one file, and a
 * program that cannot be started.
 */
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string temporaryFile()
{
    // The process id keeps test runs in parallel processes apart; within one test, every case
    // writes to the same file.
    return testing::TempDir() + "child-output-" + std::to_string(getpid()) + ".txt";
}

std::string contents(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    // Copies the whole file, stdout and stderr both, into a string.
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ChildProcess, EndingsAreToldApart)
{
    // The "hang" case has a 0.2 s timeout, and its description gives whole seconds, so it reads "0
    // s".
    const struct {
        const char* name;
        std::string script;
        double timeout;
        std::string described;
    } cases[] = {
        {"exit status", "exit 3", 30.0, "exited with status 3"}, {"success", "true", 30.0, "exited with status 0"},
        {"crash", "kill -SEGV $$", 30.0, "crashed: SIGSEGV"},    {"abort", "kill -ABRT $$", 30.0, "crashed: SIGABRT"},
        {"hang", "sleep 30", 0.2, "timed out after 0 s"},
    };
    const std::string output = temporaryFile();
    for (const auto& c : cases) {
        // In the signal cases, $$ is the shell's own process id, so the child itself dies of the
        // signal.
        const ChildOutcome outcome = runChildProcess({"/bin/sh", "-c", c.script}, {}, output, c.timeout);
        EXPECT_EQ(c.described, describeChildOutcome(outcome)) << c.name;
    }
    std::remove(output.c_str());
}

// Past a watch's idle limit, a child still using the processor is slow and
// one that waits or is stopped is stuck.
TEST(ChildProcess, AnIdleChildIsBusyOrStuck)
{
    const struct {
        const char* name;
        const char* script;
        bool busy;
    } cases[] = {
        {"computing", "while :; do :; done", true},
        {"waiting", "sleep 30", false},
        {"stopped", "kill -STOP $$", false},
    };
    const std::string output = temporaryFile();
    ChildWatch watch;
    watch.progressFile = output + ".progress"; // never written: no progress
    // Two seconds, so that the computing child gets its share on a loaded
    // machine too.
    watch.idleSeconds = 2.0;
    // Idle and start limits are both 2 s, well under the 30 s timeout, so the watch ends each
    // child long before the timeout does.
    watch.startSeconds = 2.0;
    for (const auto& c : cases) {
        const ChildOutcome outcome = runChildProcess({"/bin/sh", "-c", c.script}, {}, output, 30.0, &watch);
        EXPECT_TRUE(outcome.timedOut) << c.name;
        EXPECT_EQ(c.busy, outcome.stillBusy) << c.name;
        // The outcome repeats the watch's idle limit it was judged against.
        EXPECT_EQ(2.0, outcome.idleLimitSeconds) << c.name;
        // Shows that the watch ended the child and the 30 s timeout did not.
        EXPECT_LT(outcome.seconds, 20.0) << c.name;
    }
    std::remove(output.c_str());
}

TEST(ChildProcess, EnvironmentAndOutputReachTheChild)
{
    const std::string output = temporaryFile();
    // KEPT comes only from the parent's environment. REPLACED is overridden by the list passed in,
    // and NEW is added by it.
    setenv("VELMORA_CHILD_TEST_KEPT", "kept", 1);
    setenv("VELMORA_CHILD_TEST_REPLACED", "old", 1);
    const ChildOutcome outcome = runChildProcess(
        {"/bin/sh", "-c",
         "echo \"$VELMORA_CHILD_TEST_KEPT $VELMORA_CHILD_TEST_REPLACED $VELMORA_CHILD_TEST_NEW\"; "
         "echo to-stderr >&2"},
        {{"VELMORA_CHILD_TEST_REPLACED", "new value"}, {"VELMORA_CHILD_TEST_NEW", "a;b $(x)"}}, output, 30.0);
    EXPECT_TRUE(outcome.exited);
    // The child prints "a;b $(x)" as it was given, and its stderr line follows its stdout line in
    // the same file.
    EXPECT_EQ("kept new value a;b $(x)\nto-stderr\n", contents(output));
    std::remove(output.c_str());
}

TEST(ChildProcess, AMissingProgramIsNotStarted)
{
    // A path that does not exist: started stays false, and the description adds the system's error
    // text to the path.
    const ChildOutcome outcome = runChildProcess({"/nonexistent/velmora-child"}, {}, temporaryFile(), 30.0);
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ("not started: /nonexistent/velmora-child: No such file or directory", describeChildOutcome(outcome));
}
