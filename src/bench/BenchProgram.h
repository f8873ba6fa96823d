#pragma once
// velmora-bench: the sweep, the validation and the comparison of two runs.

// Returns the exit status: 0 success, 1 a check failed, 2 a usage error.
int runVelmoraBench(int argc, char* argv[]);
