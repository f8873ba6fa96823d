#include "bench/PrivateDisplay.h"

#include <X11/Xlib.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

bool displayReachable()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XCloseDisplay(display);
    return true;
}

PrivateDisplay::~PrivateDisplay()
{
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
}

bool PrivateDisplay::start(std::string& error)
{
    int channel[2];
    if (pipe(channel) != 0) {
        error = "no pipe for Xvfb's display number";
        return false;
    }
    const std::string writeEnd = std::to_string(channel[1]);
    // -displayfd: the server picks a free number and writes it when ready.
    // -noreset: it would otherwise reset when the last client leaves.
    std::vector<std::string> words = {"Xvfb",       "-displayfd", writeEnd,    "-screen", "0",       "1920x1080x24",
                                      "+extension", "GLX",        "-nolisten", "tcp",     "-noreset"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // A process group of its own: a Ctrl-C to ours must not take the server
    // down while we still draw on it; we end it ourselves.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawnp(&server, "Xvfb", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    if (spawned != 0) {
        server = -1;
        close(channel[0]);
        error = "Xvfb could not be started (is the xvfb package installed?)";
        return false;
    }

    std::string number;
    pollfd ready{channel[0], POLLIN, 0};
    // A generous limit: a loaded machine may take seconds to start a server.
    while (poll(&ready, 1, 30000) > 0) {
        char c = 0;
        if (read(channel[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(channel[0]);
    if (number.empty()) {
        error = "Xvfb did not report a display number";
        return false;
    }
    name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    return true;
}
