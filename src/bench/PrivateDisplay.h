#pragma once
// A private Xvfb for runs where no X display is reachable (a build machine,
// a terminal over ssh): started on a free display number chosen by the
// server itself, and stopped when the object goes.

#include <string>
#include <sys/types.h>

// Whether the display DISPLAY names answers.
bool displayReachable();

class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Starts Xvfb (1920x1080, 24 bits, GLX) and sets DISPLAY to it. False,
    // with the reason, when the server cannot be started.
    bool start(std::string& error);
    // ":N" once started.
    std::string name;

private:
    pid_t server = -1;
};
