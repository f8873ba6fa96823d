#pragma once
// The program's entry point: options, window, extension loader, the one
// scene and the freeglut main loop.

// Runs the whole program; returns the process exit status.
int runVelmora(int argc, char* argv[]);
