#pragma once
// A request to stop from outside (SIGINT, SIGTERM, SIGHUP), taken as a flag
// instead of the default death: a program that runs children and a private
// X server ends them, removes its temporary files and writes what it has
// measured before it exits, with 128 + the signal's number.

// Sets the flag on those three signals. For the process that runs the
// others; a child keeps the default, so that stopping it stops it.
void installStopHandlers();

// The signal that asked to stop, or 0 while none has.
int stopSignal();

// For tests: as if the signal had come.
void requestStop(int signal);

// A child asks to be killed when its parent ends, however that ends (even
// by SIGKILL, which no handler sees), where the system can (Linux).
void dieWithParent();

// "interrupted by SIGTERM"
const char* stopSignalName(int signal);
