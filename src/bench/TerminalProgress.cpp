#include "bench/TerminalProgress.h"

#include <iostream>
#include <unistd.h>

namespace {

// On a terminal the progress line rewrites itself; in a log every step is
// a line of its own.
bool progressOnTerminal(const std::ostream& progress)
{
    return &progress == &std::cerr && isatty(STDERR_FILENO);
}

} // namespace

void showProgress(std::ostream& progress, const std::string& text)
{
    if (progressOnTerminal(progress))
        progress << '\r' << text << "\033[K" << std::flush;
    else
        progress << text << "\n" << std::flush;
}

void endProgress(std::ostream& progress)
{
    if (progressOnTerminal(progress))
        progress << '\r' << "\033[K" << std::flush;
}
