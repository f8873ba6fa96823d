#pragma once
// Runs a program as a child process and waits for it with a time limit, so
// that a driver crash or hang in the child cannot take the caller down.
// No shell is involved: the arguments and the environment go to the
// program as they are.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct ChildOutcome {
    // False when the child could not be started; error says why.
    bool started = false;
    std::string error;
    bool exited = false; // ended by exit; exitStatus holds its status
    int exitStatus = 0;
    int signal = 0; // the signal that ended it, when not exited
    bool timedOut = false; // killed after the time limit
    // Killed for a watch's idleness while it still used the processor (at
    // least a twentieth of one over the idle time): a slow child, not a stuck
    // one, which waits without using any. idleLimitSeconds is the limit it
    // passed.
    bool stillBusy = false;
    double idleLimitSeconds = 0.0;
    // Ended by the caller because a stop was requested (stopSignal()).
    bool interrupted = false;
    double seconds = 0.0;
};

// How a caller follows a child that reports its progress in a file.
struct ChildWatch {
    // The child is killed (timedOut) when this file has not grown for
    // idleSeconds (> 0), or is still empty after startSeconds (> 0): a
    // child may take longer to start than between two reports.
    std::string progressFile;
    double idleSeconds = 0.0;
    double startSeconds = 0.0;
    // Called every few milliseconds while the child runs.
    std::function<void()> onPoll;
};

// Runs arguments[0] (a path) with arguments, the caller's environment with
// the given variables set on top, standard output and standard error to
// outputFile. A child still running after timeoutSeconds (> 0), or idle
// for longer than the watch allows, is killed with SIGKILL. When a stop is
// requested (StopRequest.h) the child is asked to end with SIGTERM, killed
// if it has not within two seconds, and the outcome is interrupted.
ChildOutcome runChildProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, std::string>>& environment,
                             const std::string& outputFile, double timeoutSeconds, const ChildWatch* watch = nullptr);

// "exited with status 0", "crashed: SIGSEGV", "timed out after 30 s",
// "not started: ...".
std::string describeChildOutcome(const ChildOutcome& outcome);

// The processor time a process has used so far, all its threads together
// (user and system), from /proc; nothing when it cannot be read.
std::optional<double> processCpuSeconds(int pid);

// The path of the running program, for starting another copy of it.
std::string currentExecutablePath();
