#pragma once
// Detects a known driver fault in line drawing after a geometry stage.
//
// Mesa's vertex-processing module, shared by llvmpipe and zink, draws
// triangles in line polygon mode that come out of a geometry (or
// tessellation) stage differently from one frame to the next when line
// smoothing is on or the fragment stage reads gl_FrontFacing; the faulty
// frames also spoil later filled passes. Softpipe draws the same calls
// right. Rather than trusting renderer names, a caller can draw a small
// probe and see whether the geometry stage changes the picture.

#include <string>

// What the probe turns on: the two conditions under which the fault shows.
struct LineFaultProbe {
    bool lineSmooth = false;
    bool readsFrontFacing = false;
};

struct LineFaultResult {
    // False when the probe could not be drawn (no geometry stage, no
    // framebuffer objects, a shader that does not build, a GL error);
    // whyNot then says why and faultShown is false.
    bool ran = false;
    std::string whyNot;
    // Some frame drawn through the geometry stage differs from the same
    // picture drawn without it.
    bool faultShown = false;
    // How many of those frames differ (of the few the probe draws).
    int differingFrames = 0;
};

// Draws a few line-mode spheres into a small off-screen target once without
// and several times with a pass-through geometry shader, and compares each
// frame with the one drawn without. Needs a current context with GLEW
// started. Every state it changes is restored and every object it makes is
// deleted; errors pending before the call are kept for the frame's error
// report (see PendingGLError.h) and none is left.
LineFaultResult detectLinesAfterGeometryStageFault(const LineFaultProbe& triggers);
