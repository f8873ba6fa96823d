#include "platform/StopRequest.h"

#include <csignal>
#include <cstdlib>
#include <initializer_list>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <unistd.h>

namespace {

volatile std::sig_atomic_t requested = 0;

extern "C" void takeStopRequest(int signal)
{
    requested = signal;
}

} // namespace

void installStopHandlers()
{
    struct sigaction action {};
    action.sa_handler = takeStopRequest;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait or read in progress returns, and the loop
    // around it sees the request at once.
    action.sa_flags = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

int stopSignal()
{
    return requested;
}

void requestStop(int signal)
{
    requested = signal;
}

void dieWithParent()
{
#ifdef __linux__
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the request was made.
    if (getppid() != parent)
        _exit(1);
#endif
}

const char* stopSignalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}
