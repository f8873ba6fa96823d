#pragma once
// What every fuzz target shares: silence for the program's own messages
// (millions of failure lines would only slow the run) and a check that
// stops the run, with a message, when a result breaks its documented rule.

#include <cstdio>
#include <cstdlib>
#include <iostream>

// Standard output goes nowhere: libFuzzer reports on standard error.
inline void silenceStandardOutput()
{
    std::cout.rdbuf(nullptr);
    std::cout.setstate(std::ios::badbit);
}

// A broken rule is a finding like a crash: abort leaves the input behind.
inline void require(bool condition, const char* rule)
{
    if (!condition) {
        std::fprintf(stderr, "Rule broken: %s\n", rule);
        std::abort();
    }
}
