#pragma once
// What the validation draws beside the cube to judge it: the faces'
// diagonals, where a path that draws quads and one that draws triangles
// may differ as lines, and the two faces glDrawRangeElements is meant to
// draw, drawn on their own. The cube is described here from scratch
// (corners at -1 and 1, a colour per corner equal to its position), not
// read from the scene's arrays, so that a fault in those shows.

#include "measure/ImageDifference.h"

#include <vector>

class TestInterface;

// Both diagonals of every face, in window coordinates, as the scene's
// camera sees them now.
std::vector<PixelSegment> cubeFaceDiagonals(const TestInterface& scene);

// Clears to the scene's background and draws the top (y = 1) and bottom
// (y = -1) faces as quads from the scene's camera, both sides, filled or
// as lines; the context's other state is the scene's and is left as it was.
void drawTopAndBottomFaces(const TestInterface& scene, bool wireframe);
