/*
 * Holds the running draw counts; takeDrawCounts returns a copy and zeroes them, so each call
 * covers one span.
 */
#include "gpu/DrawCounters.h"

DrawCounts currentDrawCounts;

bool operator==(const DrawCounts& a, const DrawCounts& b)
{
    return a.drawCalls == b.drawCalls && a.stateChanges == b.stateChanges && a.bytesUploaded == b.bytesUploaded;
}

DrawCounts takeDrawCounts()
{
    const DrawCounts counts = currentDrawCounts;
    currentDrawCounts = DrawCounts();
    return counts;
}
