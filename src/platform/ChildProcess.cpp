#include "platform/ChildProcess.h"

#include "platform/StopRequest.h"

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

// The caller's environment with the given variables replaced or added.
std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>>& environment)
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& variable : environment)
            replaced = replaced || text.compare(0, variable.first.size() + 1, variable.first + "=") == 0;
        if (!replaced)
            entries.push_back(text);
    }
    for (const auto& variable : environment)
        entries.push_back(variable.first + "=" + variable.second);
    return entries;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

std::string signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGKILL:
        return "SIGKILL";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "signal " + std::to_string(signal);
    }
}

} // namespace

namespace {

// SIGTERM, then SIGKILL when it has not ended within two seconds.
void endChild(pid_t child)
{
    kill(child, SIGTERM);
    for (int waited = 0; waited < 200; ++waited) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace

ChildOutcome runChildProcess(const std::vector<std::string>& arguments,
                             const std::vector<std::pair<std::string, std::string>>& environment,
                             const std::string& outputFile, double timeoutSeconds, const ChildWatch* watch)
{
    ChildOutcome outcome;
    if (arguments.empty()) {
        outcome.error = "no program given";
        return outcome;
    }
    // Everything the child needs is prepared here: between fork and exec a
    // process with threads may only make async-signal-safe calls.
    std::vector<std::string> argumentTexts = arguments;
    std::vector<std::string> environmentTexts = childEnvironment(environment);
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        outcome.error = std::string(argv[0]) + ": " + std::strerror(spawnError);
        return outcome;
    }
    outcome.started = true;

    int status = 0;
    const auto elapsed
        = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    off_t progressSize = -1;
    double lastGrowth = 0.0;
    double cpuAtLastGrowth = 0.0;
    for (auto pause = std::chrono::milliseconds(1);;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (stopSignal() != 0) {
            endChild(child);
            outcome.interrupted = true;
            outcome.seconds = elapsed();
            return outcome;
        }
        if (watch != nullptr) {
            if (watch->onPoll)
                watch->onPoll();
            struct stat progress { };
            const off_t size = stat(watch->progressFile.c_str(), &progress) == 0 ? progress.st_size : 0;
            const double limit = size == 0 && watch->startSeconds > 0 ? watch->startSeconds : watch->idleSeconds;
            if (size != progressSize) {
                progressSize = size;
                lastGrowth = elapsed();
                cpuAtLastGrowth = processCpuSeconds(child).value_or(0.0);
            } else if (limit > 0 && elapsed() - lastGrowth > limit) {
                // Read before the kill: a stopped or waiting child has used
                // next to nothing since its last report, a slow one a lot.
                const std::optional<double> cpu = processCpuSeconds(child);
                // A twentieth of a processor: a stuck child uses next to
                // none, and a drawing one still gets that much on a machine
                // shared with many others.
                outcome.stillBusy = cpu && *cpu - cpuAtLastGrowth >= 0.05 * (elapsed() - lastGrowth);
                outcome.idleLimitSeconds = limit;
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                outcome.timedOut = true;
                outcome.seconds = elapsed();
                return outcome;
            }
        }
        if (ended < 0) {
            outcome.error = std::string("waiting for the child: ") + std::strerror(errno);
            outcome.seconds = elapsed();
            return outcome;
        }
        if (timeoutSeconds > 0 && elapsed() > timeoutSeconds) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            outcome.timedOut = true;
            outcome.seconds = elapsed();
            return outcome;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    outcome.seconds = elapsed();
    // A child that died of the same Ctrl-C as its parent was interrupted too.
    outcome.interrupted = stopSignal() != 0;
    if (WIFEXITED(status)) {
        outcome.exited = true;
        outcome.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

std::string describeChildOutcome(const ChildOutcome& outcome)
{
    if (!outcome.started)
        return "not started: " + outcome.error;
    if (outcome.timedOut)
        return "timed out after " + std::to_string(static_cast<long>(std::lround(outcome.seconds))) + " s";
    if (outcome.exited)
        return "exited with status " + std::to_string(outcome.exitStatus);
    if (outcome.signal != 0)
        return "crashed: " + signalName(outcome.signal);
    return outcome.error.empty() ? "ended in an unknown way" : outcome.error;
}

std::optional<double> processCpuSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(in, text);
    // The name (field 2) may hold spaces and parentheses: count fields
    // from the last ')'. utime and stime are fields 14 and 15.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int number = 3; number <= 13 && fields >> field; ++number) { }
    if (!(fields >> user >> system))
        return std::nullopt;
    const long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? static_cast<double>(user + system) / static_cast<double>(ticks) : std::optional<double>();
}

std::string currentExecutablePath()
{
    // The link itself rather than where it points: it still starts this
    // program when the file has been rebuilt since the program started.
    if (access("/proc/self/exe", X_OK) == 0)
        return "/proc/self/exe";
    return "";
}
