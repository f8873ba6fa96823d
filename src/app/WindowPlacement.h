#pragma once
// Where the program's window goes and what its framebuffer holds: plain
// functions, so they test without a window.

// freeglut display-mode bits: RGBA, double, accum, alpha, depth, stencil,
// plus multisample when asked for.
unsigned displayModeFor(bool multisampling);

struct WindowGeometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
};

// 80 % of the screen, centred.
WindowGeometry windowGeometryFor(int screenWidth, int screenHeight);
