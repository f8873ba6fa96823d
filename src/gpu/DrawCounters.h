#pragma once
// Counts of what the scenes submit, kept in host memory only: no OpenGL
// call is made to count. The scenes count as they draw; a measuring tool
// reads and resets the counts once per frame. One drawing thread.
//
//   drawCalls:     each glDrawArrays, glDrawElements, glDrawRangeElements,
//                  glMultiDrawArrays, glCallList of scene geometry and each
//                  glBegin/glEnd batch (the outline target's quad too); the
//                  information overlay and the frame-rate text are not
//                  counted.
//   stateChanges:  each glUseProgram, glBindTexture and glBindBuffer call,
//                  binding name 0 included; a call recorded into a display
//                  list counts when it is recorded, not when replayed.
//   bytesUploaded: the sizes given to glBufferData, plus the vertex bytes
//                  sent from host memory with each draw by client vertex
//                  arrays and immediate mode (also while compiling a
//                  display list, which stores them in the driver).

#include <cstddef>
#include <cstdint>

struct DrawCounts {
    std::uint64_t drawCalls = 0;
    std::uint64_t stateChanges = 0;
    std::uint64_t bytesUploaded = 0;
};

bool operator==(const DrawCounts& a, const DrawCounts& b);

// The running counts; the inline functions below are what the scenes call.
extern DrawCounts currentDrawCounts;

inline void countDrawCall()
{
    ++currentDrawCounts.drawCalls;
}

inline void countDrawCalls(std::uint64_t count)
{
    currentDrawCounts.drawCalls += count;
}

inline void countStateChange()
{
    ++currentDrawCounts.stateChanges;
}

inline void countStateChanges(std::uint64_t count)
{
    currentDrawCounts.stateChanges += count;
}

inline void countUploadedBytes(std::size_t bytes)
{
    currentDrawCounts.bytesUploaded += bytes;
}

// The counts so far, which then start again from zero.
DrawCounts takeDrawCounts();
