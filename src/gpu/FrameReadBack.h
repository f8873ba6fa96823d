#pragma once
// Reads a drawn frame back from the window before it is swapped away.

#include <cstdint>
#include <vector>

// RGBA bytes of the back buffer of the framebuffer bound for reading,
// width x height from the lower left corner, bottom row first. Leaves the
// pack alignment at 1.
std::vector<std::uint8_t> readBackBuffer(int width, int height);
