#pragma once
// Runs the real program as a child process, collects its standard output
// and error, and drives its window with xdotool.

#include "platform/SanitizerBuild.h"
#include "support/Occurrences.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class ProgramRun {
public:
    // Starts binary with arguments in workingDirectory; environment entries
    // given here replace or (with an empty value) remove inherited ones.
    ProgramRun(const std::string& binary, const std::vector<std::string>& arguments,
               const std::string& workingDirectory, const std::map<std::string, std::string>& environment = {});
    ~ProgramRun();

    // Waits until standard output contains text (at least times times);
    // false on timeout or exit.
    bool waitForOutput(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(30));
    bool waitForOutput(const std::string& text, std::size_t times,
                       std::chrono::seconds timeout = std::chrono::seconds(30));
    // Waits for the process to end; its exit status, or -1000 - signal when
    // it was killed by a signal, or -2000 on timeout (then it is killed).
    int waitForExit(std::chrono::seconds timeout = std::chrono::seconds(30));

    std::string output();
    std::string errors();

private:
    void collect(int fd, std::string& into);

    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    std::mutex mutex;
    std::string out;
    std::string err;
    std::thread outReader;
    std::thread errReader;
    int exitStatus = 0;
    bool exited = false;
};

// A private Xvfb with a screen of known size (1920 x 1080, 24 bits, GLX) on
// a display number no other server uses, so the tests never type into a
// person's session and always see the same screen. start() points DISPLAY
// of this process, and so of every program it starts, at the new server.
class PrivateXServer {
public:
    PrivateXServer() = default;
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;
    ~PrivateXServer();

    // True once the server accepts connections; false (with the reason in
    // failure()) when none could be started within the time limit.
    bool start(std::chrono::seconds timeout = std::chrono::seconds(60));
    const std::string& display() const { return name; }
    const std::string& failure() const { return problem; }

private:
    pid_t pid = -1;
    std::string name;
    std::string problem;
};


// Runs a shell command; its standard output, trimmed of the final newline.
std::string runCommand(const std::string& command, int* status = nullptr);

// xdotool: the id of the window with exactly this title (0 on timeout).
unsigned long findWindowByTitle(const std::string& title, std::chrono::seconds timeout = std::chrono::seconds(30));

// Focuses the window and types the keys (X keysym names, e.g. "a", "F1",
// "Escape") as real XTEST events, in order. The program may handle several
// of them in one frame; callers wait for the effect they need.
void pressKeys(unsigned long window, const std::vector<std::string>& keys);

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
bool requestWindowClose(unsigned long window);

// A screenshot of the window through ImageMagick's import: RGB rows, top
// row first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint32_t pixel(int x, int y) const; // 0xRRGGBB
};

// Whether any pixel of the rectangle is wanted, or has exactly this colour.
bool regionHas(const Screenshot& shot, int x0, int y0, int x1, int y1,
               const std::function<bool(std::uint32_t)>& wanted);
bool regionHas(const Screenshot& shot, int x0, int y0, int x1, int y1, std::uint32_t colour);

// A colour as lower-case hexadecimal, for failure messages.
std::string hex(std::uint32_t colour);
Screenshot takeScreenshot(unsigned long window, const std::string& path);

// Takes screenshots of the window until one satisfies condition, which is
// how a test waits for a frame to reach the screen. shot holds that one, or
// the last one taken when the time limit passes and the result is false.
bool waitForScreenshot(unsigned long window, const std::string& path,
                       const std::function<bool(const Screenshot&)>& condition, Screenshot& shot,
                       std::chrono::seconds timeout = std::chrono::seconds(60));

// apitrace preloads its wrapper ahead of everything, which an
// AddressSanitizer program refuses to start with; the traced tests run in
// the other builds, and the sanitizer run checks memory, not calls.
#if defined(VELMORA_ADDRESS_SANITIZER)
#define VELMORA_SKIP_TRACED_RUN_UNDER_ASAN()                                                                           \
    GTEST_SKIP() << "apitrace cannot load ahead of the AddressSanitizer runtime"
#else
#define VELMORA_SKIP_TRACED_RUN_UNDER_ASAN()                                                                           \
    do {                                                                                                               \
    } while (false)
#endif
