/*
 * Starts a program as a child process whose standard output and error run through pipes into two
 * reader threads, which append to strings under one mutex. The wait methods poll those strings and
 * the child's status every 20 ms, and the shared exited flag makes sure the child is reaped only
 * once. PrivateXServer starts Xvfb on a free display number and points DISPLAY at it. The free
 * functions then use that display to find, focus, type into and close windows through xdotool and
 * Xlib, and read screenshots back as binary PPM files from ImageMagick's import.
 */
#include "ProgramRun.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// When a pipe cannot be made, the object keeps pid -1 and starts no reader threads, so output()
// and errors() stay empty.
ProgramRun::ProgramRun(const std::string& binary, const std::vector<std::string>& arguments,
                       const std::string& workingDirectory, const std::map<std::string, std::string>& environment)
{
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        // Closing the original pipe descriptors after dup2 leaves the write ends only on
        // descriptors 1 and 2. The read ends are not kept in the child.
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        // Exit code 126 marks a failed chdir and 127 a failed execv, so waitForExit can tell these
        // cases apart from the program's own codes.
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        // An empty value removes the variable: {"DISPLAY", ""} unsets DISPLAY in the child only.
        for (const auto& entry : environment) {
            if (entry.second.empty())
                unsetenv(entry.first.c_str());
            else
                setenv(entry.first.c_str(), entry.second.c_str(), 1);
        }
        // argv[0] is the binary path itself. The trailing nullptr is the terminator that execv
        // requires.
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so binary must be a path.
        execv(binary.c_str(), argv.data());
        // _exit skips atexit handlers and the stdio buffers that the child copied from the parent.
        _exit(127);
    }
    // The parent must drop its write ends, or the readers would never see end of file after the
    // child exits.
    close(outPipe[1]);
    close(errPipe[1]);
    outFd = outPipe[0];
    errFd = errPipe[0];
    // The threads capture this and write out and err under mutex until their pipe reaches end of
    // file.
    outReader = std::thread([this] { collect(outFd, out); });
    errReader = std::thread([this] { collect(errFd, err); });
}

ProgramRun::~ProgramRun()
{
    // Only a child that has not been reaped yet is killed. Killing it closes its pipe ends, which
    // lets the readers finish and be joined.
    if (pid > 0 && !exited) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (outReader.joinable())
        outReader.join();
    if (errReader.joinable())
        errReader.join();
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
}

// Reads in 4096-byte chunks and retries after EINTR. It returns on end of file or any other read
// error, and each chunk is appended whole while the lock is held.
void ProgramRun::collect(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            std::lock_guard<std::mutex> lock(mutex);
            into.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

// Returns a copy, so the caller keeps a snapshot while the reader goes on appending.
std::string ProgramRun::output()
{
    std::lock_guard<std::mutex> lock(mutex);
    return out;
}

std::string ProgramRun::errors()
{
    std::lock_guard<std::mutex> lock(mutex);
    return err;
}

bool ProgramRun::waitForOutput(const std::string& text, std::chrono::seconds timeout)
{
    return waitForOutput(text, 1, timeout);
}

// Output is checked before the exit status, so text written just before exit still counts. Once
// the child has exited, joining outReader drains what is left in the pipe before the final count.
// For example, with "ready" and times 2, one "ready" followed by exit gives false.
bool ProgramRun::waitForOutput(const std::string& text, std::size_t times, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (occurrences(output(), text) >= times)
            return true;
        // The status is stored in exitStatus, so a later waitForExit skips waitpid and uses it.
        if (!exited && pid > 0 && waitpid(pid, &exitStatus, WNOHANG) == pid)
            exited = true;
        if (exited) {
            if (outReader.joinable())
                outReader.join();
            return occurrences(output(), text) >= times;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A program killed by SIGSEGV (11) gives -1011. On timeout the status of the killed child is not
// recorded, and -2000 is returned.
int ProgramRun::waitForExit(std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!exited) {
        const pid_t done = waitpid(pid, &exitStatus, WNOHANG);
        if (done == pid) {
            exited = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            exited = true;
            return -2000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Both readers are joined, so output() and errors() are complete once this returns.
    if (outReader.joinable())
        outReader.join();
    if (errReader.joinable())
        errReader.join();
    if (WIFSIGNALED(exitStatus))
        return -1000 - WTERMSIG(exitStatus);
    return WEXITSTATUS(exitStatus);
}

namespace {

// Waits up to timeout for a child to end, and kills it when it does not;
// its wait status.
int reap(pid_t child, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // waitpid returns 0 while the child runs. Its pid or -1 ends the loop, and on -1 status stays
    // 0.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

// Reads one line from fd within the time left; false on end of file or
// timeout.
bool readLine(int fd, std::chrono::steady_clock::time_point end, std::string& line)
{
    for (;;) {
        // The remaining time is recomputed on each pass, so the deadline holds across many
        // one-byte reads.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{fd, POLLIN, 0};
        const int result = poll(&ready, 1, static_cast<int>(left.count()));
        if (result < 0 && errno == EINTR)
            continue;
        // A result of 0 means poll timed out.
        if (result <= 0)
            return false;
        char c = 0;
        // Reading one byte at a time never consumes anything past the newline.
        const ssize_t n = read(fd, &c, 1);
        if (n == 1 && c == '\n')
            return true;
        if (n == 1)
            line += c;
        else if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

PrivateXServer::~PrivateXServer()
{
    // Only a server that start() accepted has pid set, so DISPLAY is unset only when this object
    // had set it.
    if (pid > 0) {
        kill(pid, SIGTERM);
        reap(pid, std::chrono::seconds(10));
        unsetenv("DISPLAY");
    }
}

bool PrivateXServer::start(std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Numbers from 100 on stay clear of the displays people use; a lock file
    // or socket marks a number some server holds.
    for (int number = 100; number < 1000 && std::chrono::steady_clock::now() < end; ++number) {
        const std::string digits = std::to_string(number);
        if (access(("/tmp/.X" + digits + "-lock").c_str(), F_OK) == 0
            || access(("/tmp/.X11-unix/X" + digits).c_str(), F_OK) == 0)
            continue;
        int ready[2];
        if (pipe(ready) != 0) {
            problem = "no pipe for Xvfb";
            return false;
        }
        const std::string display = ":" + digits;
        // The write end's number is passed as text in -displayfd. This works because the
        // descriptor stays open across execlp in the child.
        const std::string fd = std::to_string(ready[1]);
        const pid_t child = fork();
        if (child == 0) {
            // A test killed at its time limit takes its server with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ready[0]);
            const int devNull = open("/dev/null", O_RDWR);
            dup2(devNull, STDIN_FILENO);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            // -noreset: otherwise the server resets whenever its last client
            // leaves and refuses connections meanwhile.
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "+extension", "GLX", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Only Xvfb holds the write end now, so its exit shows up as end of file in readLine.
        close(ready[1]);
        // Xvfb writes its display number to -displayfd once it accepts
        // connections; end of file means it gave up, usually because another
        // server took the number first.
        std::string answer;
        const bool answered = readLine(ready[0], end, answer);
        close(ready[0]);
        // For number 100, Xvfb must write the line "100".
        if (answered && answer == digits) {
            pid = child;
            name = display;
            setenv("DISPLAY", name.c_str(), 1);
            return true;
        }
        // A server that already gave up keeps its exit status.
        kill(child, SIGTERM);
        const int status = reap(child, std::chrono::seconds(10));
        // 127 comes from the child's _exit after execlp failed, so no other number would help.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            problem = "Xvfb could not be run";
            return false;
        }
    }
    problem = "no Xvfb accepted connections in time";
    return false;
}

// The command runs through the shell. If popen fails, the result is empty and *status is left
// untouched, and a command ended by a signal reports -1.
std::string runCommand(const std::string& command, int* status)
{
    std::string result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        result += buffer;
    const int code = pclose(pipe);
    if (status != nullptr)
        *status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
    // Every trailing newline goes, so "12\n\n" becomes "12".
    while (!result.empty() && result.back() == '\n')
        result.pop_back();
    return result;
}

// Each search is bounded to 5 seconds by timeout and repeated every 100 ms. When several windows
// match, the first id line is used.
unsigned long findWindowByTitle(const std::string& title, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        // Anchored so the title must match whole; the regex metacharacters
        // in our titles are only "." which matches itself too.
        const std::string ids
            = runCommand("timeout 5 xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null");
        if (!ids.empty())
            return std::strtoul(ids.substr(0, ids.find('\n')).c_str(), nullptr, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

void pressKeys(unsigned long window, const std::vector<std::string>& keys)
{
    // --sync waits for the focus to arrive; bounded, so a lost focus fails
    // the test instead of hanging it. One xdotool call keeps the keys in
    // order.
    runCommand("timeout 5 xdotool windowfocus --sync " + std::to_string(window) + " 2>/dev/null");
    // The keys {"a", "Escape"} give "timeout 10 xdotool key a Escape". The result is not checked.
    std::string command = "timeout 10 xdotool key";
    for (const std::string& key : keys)
        command += " " + key;
    runCommand(command);
}

bool requestWindowClose(unsigned long window)
{
    // XOpenDisplay(nullptr) connects to the display named by DISPLAY.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // l[0] names the WM_DELETE_WINDOW protocol and l[1] carries the time, as WM_PROTOCOLS messages
    // require.
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the event goes to the client that created the window. True only
    // means the event was sent, not that the window closed.
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

std::uint32_t Screenshot::pixel(int x, int y) const
{
    // Rows are stored three bytes per pixel. In a 1920-wide shot, (2, 1) starts at byte (1920 + 2)
    // * 3 = 5766.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return (std::uint32_t(rgb[i]) << 16) | (std::uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
}

Screenshot takeScreenshot(unsigned long window, const std::string& path)
{
    Screenshot shot;
    // -depth 8 makes import write a binary P6 file with maximum value 255, which the check below
    // requires.
    runCommand("timeout 20 import -window " + std::to_string(window) + " -depth 8 'ppm:" + path + "' 2>/dev/null");
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    file >> magic >> shot.width >> shot.height >> maxValue;
    // This skips the single whitespace byte between the header's maximum value and the raster.
    file.get();
    if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0)
        return Screenshot{};
    // A 1920 x 1080 shot needs 6220800 bytes. A shorter file fails the read and yields an empty
    // Screenshot.
    shot.rgb.resize(static_cast<std::size_t>(shot.width) * shot.height * 3);
    file.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
    if (!file)
        return Screenshot{};
    return shot;
}

bool waitForScreenshot(unsigned long window, const std::string& path,
                       const std::function<bool(const Screenshot&)>& condition, Screenshot& shot,
                       std::chrono::seconds timeout)
{
    // At least one screenshot is taken even with a zero timeout, and empty shots are never passed
    // to condition.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        shot = takeScreenshot(window, path);
        if (!shot.rgb.empty() && condition(shot))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The rectangle is half-open, from x0 up to x1 and y0 up to y1, and is clipped at the shot's right
// and bottom edges. The search stops at the first wanted pixel.
bool regionHas(const Screenshot& shot, int x0, int y0, int x1, int y1, const std::function<bool(std::uint32_t)>& wanted)
{
    for (int y = y0; y < y1 && y < shot.height; ++y)
        for (int x = x0; x < x1 && x < shot.width; ++x)
            if (wanted(shot.pixel(x, y)))
                return true;
    return false;
}

bool regionHas(const Screenshot& shot, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    return regionHas(shot, x0, y0, x1, y1, [colour](std::uint32_t pixel) { return pixel == colour; });
}

// No prefix or leading zeros are written, so 0x00ff00 becomes "ff00".
std::string hex(std::uint32_t colour)
{
    std::ostringstream text;
    text << std::hex << colour;
    return text.str();
}
