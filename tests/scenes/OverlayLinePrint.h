#pragma once
// Readable overlay lines in test failure messages.

#include "scenes/InformationOverlay.h"

#include <ostream>

inline void PrintTo(const OverlayLine& line, std::ostream* out)
{
    *out << "(" << line.x << ", " << line.y << ") \"" << line.text << "\"";
}
